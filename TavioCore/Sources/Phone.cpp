#include "Sources/Phone.h"

#include "Base/BuildSettings.h"
#include "Base/Json.h"
#include "Base/Text.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

bool isPushName(const QString& text)
{
    // The same shape as a stream topic: 1 to 64 of A-Z, a-z, 0-9, "_", "-".
    return Ntfy::isValidTopic(text);
}

// Spaces and tabs, not line breaks.
QString trimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c.isSpace() && !Text::isLineBreak(c); };
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

namespace Ntfy {

std::optional<QUrl> pollURL(const QString& server, const QStringList& topics,
    const std::optional<QString>& since, const std::optional<QString>& id)
{
    auto url = streamURL(server, topics, since);
    if (!url)
        return std::nullopt;
    QUrlQuery query;
    query.addQueryItem(u"poll"_s, u"1"_s);
    for (const auto& [key, value] : QUrlQuery(*url).queryItems(QUrl::FullyEncoded))
        query.addQueryItem(key, value);
    if (id)
        query.addQueryItem(u"id"_s, QString::fromLatin1(QUrl::toPercentEncoding(*id)));
    url->setQuery(query);
    if (!url->isValid())
        return std::nullopt;
    return url;
}

QList<NtfyMessage> messages(const QByteArray& body)
{
    const QString text = QString::fromUtf8(body);
    QList<NtfyMessage> result;
    qsizetype begin = 0;
    for (qsizetype at = 0; at <= text.size(); ++at) {
        if (at < text.size() && !Text::isLineBreak(text.at(at)))
            continue;
        if (at > begin) {
            const auto event = parse(text.mid(begin, at - begin));
            if (event && event->kind == NtfyEvent::Kind::message)
                result.append(*event->message);
        }
        begin = at + 1;
    }
    return result;
}

} // namespace Ntfy

namespace Push {

QUrl devicesURL()
{
    QUrl url;
    url.setScheme(u"https"_s);
    url.setHost(QString::fromLatin1(BuildSettings::pushHost));
    url.setPath(u"/push/v1/devices"_s);
    return url;
}

QString bundleID()
{
    return QString::fromLatin1(BuildSettings::phoneBundleID);
}

QString hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

QByteArray registration(const QByteArray& token, const QStringList& topics, bool development)
{
    Json list = Json::array();
    for (const QString& topic : topics)
        list.append(topic);
    Json body = Json::object();
    body.insert(u"bundleId"_s, bundleID());
    body.insert(u"deviceToken"_s, hex(token));
    body.insert(u"environment"_s, development ? u"development"_s : u"production"_s);
    body.insert(u"topics"_s, list);
    JsonFormat format;
    format.sortKeys = true;
    return JsonWriter::write(body, format);
}

QByteArray unregistration(const QByteArray& token)
{
    Json body = Json::object();
    body.insert(u"deviceToken"_s, hex(token));
    return JsonWriter::write(body);
}

std::optional<QPair<QString, QString>> target(const QVariantMap& userInfo)
{
    const QVariant entry = userInfo.value(u"tavio"_s);
    QVariantMap tavio;
    if (entry.typeId() == QMetaType::QVariantMap)
        tavio = entry.toMap();
    else if (entry.typeId() == QMetaType::QVariantHash)
        for (const auto& [key, value] : entry.toHash().asKeyValueRange())
            tavio.insert(key, value);
    else
        return std::nullopt;
    const QVariant topic = tavio.value(u"topic"_s);
    const QVariant id = tavio.value(u"id"_s);
    if (topic.typeId() != QMetaType::QString || id.typeId() != QMetaType::QString)
        return std::nullopt;
    if (!isPushName(topic.toString()) || !isPushName(id.toString()))
        return std::nullopt;
    return QPair<QString, QString>(topic.toString(), id.toString());
}

} // namespace Push

QString toString(Face face)
{
    switch (face) {
    case Face::idle:
        return u"idle"_s;
    case Face::alert:
        return u"alert"_s;
    case Face::sleep:
        break;
    }
    return u"sleep"_s;
}

template<> std::optional<Face> fromString<Face>(const QString& raw)
{
    for (Face face : { Face::idle, Face::alert, Face::sleep })
        if (toString(face) == raw)
            return face;
    return std::nullopt;
}

Face faceState(const Inbox& inbox, bool quiet, const Clock& clock)
{
    for (const TavioNotification& item : inbox.unreadItems(clock))
        if (item.level == Level::interrupt)
            return Face::alert;
    return quiet ? Face::sleep : Face::idle;
}

std::optional<QUrl> webTarget(const SourcesConfig& config, const TavioNotification& notification)
{
    if (notification.url && notification.url->scheme().toLower() == u"https")
        return notification.url;
    const auto opener = config.opener(notification.source);
    if (opener && opener->kind == SourcesConfig::Opener::Kind::web)
        return opener->url;
    return std::nullopt;
}

namespace {

// The first instant at which the zone's clock reads `wall` on its date, or, when a clock change
// skips that time, the first instant after the jump. Done by hand from UTC offsets: Qt 6.4
// resolves skipped and repeated local times inconsistently.
QDateTime firstInstantAt(const QDateTime& wall, const QTimeZone& zone)
{
    // The wall time's fields read as if they were UTC.
    const qint64 asUtc = QDateTime(wall.date(), wall.time(), QTimeZone::utc()).toSecsSinceEpoch();
    auto offsetAt = [&](qint64 secs) {
        return zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(secs, QTimeZone::utc()));
    };

    QList<int> offsets;
    for (qint64 probe : { asUtc - 86400, asUtc, asUtc + 86400 }) {
        const int offset = offsetAt(probe);
        if (!offsets.contains(offset))
            offsets.append(offset);
    }
    std::optional<qint64> first;
    for (int offset : std::as_const(offsets)) {
        const qint64 instant = asUtc - offset;
        if (offsetAt(instant) == offset && (!first || instant < *first))
            first = instant;
    }
    if (!first) {
        // Skipped: the jump lies between the instants the two offsets give; find it.
        const auto [low, high] = std::minmax_element(offsets.begin(), offsets.end());
        qint64 before = asUtc - *high; // still on the old offset
        qint64 after = asUtc - *low; // already on the new one
        const int oldOffset = offsetAt(before);
        while (after - before > 1) {
            const qint64 mid = before + (after - before) / 2;
            (offsetAt(mid) == oldOffset ? before : after) = mid;
        }
        first = after;
    }
    return QDateTime::fromSecsSinceEpoch(*first, QTimeZone::utc());
}

} // namespace

std::optional<QDateTime> nextChange(
    const QuietHours& hours, const QDateTime& after, const Calendar& calendar)
{
    if (hours.start == hours.end)
        return std::nullopt;
    const QDateTime local = calendar.local(after);
    const int h = local.time().hour();
    int target;
    if (hours.start > hours.end)
        target = (h >= hours.start || h < hours.end) ? hours.end : hours.start;
    else
        target = (h >= hours.start && h < hours.end) ? hours.end : hours.start;

    for (int day = -1; day <= 2; ++day) {
        const QDateTime wall(local.date().addDays(day), QTime(target, 0), QTimeZone::utc());
        const QDateTime instant = firstInstantAt(wall, calendar.zone);
        if (instant > after)
            return instant;
    }
    return std::nullopt;
}

QPair<QString, int> keyboardArgument(
    const std::optional<QString>& selected, const std::optional<QString>& before)
{
    if (selected) {
        const QString trimmed = Text::trimmed(*selected);
        if (!trimmed.isEmpty())
            return { trimmed, 0 };
    }
    const QString text = before.value_or(QString());
    const QString lastLine = text.mid(text.lastIndexOf(u'\n') + 1);
    const QString trimmed = trimBlanks(lastLine);
    if (trimmed.isEmpty())
        return { QString(), 0 };
    return { trimmed, int(Text::length(lastLine)) };
}

std::optional<QUrl> callBackURL(const QString& text)
{
    static const QRegularExpression pattern(uR"(\+?[0-9][0-9 .\-]{7,}[0-9])"_s);
    QRegularExpressionMatch last;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        last = it.next();
    if (!last.hasMatch())
        return std::nullopt;
    const QString match = last.captured();
    QString digits;
    for (QChar c : match)
        if (c.isDigit())
            digits.append(c);
    if (digits.size() < 9 || digits.size() > 15)
        return std::nullopt;
    return QUrl(u"tel:"_s + (match.startsWith(u'+') ? u"+"_s : QString()) + digits);
}

namespace {

// Spaces and tabs at both ends, line breaks kept.
QString trimmedOnTheLine(const QString& text)
{
    const auto blank = [](QChar c) { return c.isSpace() && !Text::isLineBreak(c); };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

} // namespace

Json Snippet::toJson() const
{
    Json object = Json::object();
    object.insert(u"name"_s, name);
    object.insert(u"text"_s, text);
    return object;
}

std::optional<Snippet> Snippet::fromJson(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const QJsonValue name = object.value(u"name"_s);
    const QJsonValue text = object.value(u"text"_s);
    if (!value.isObject() || !name.isString() || !text.isString())
        return std::nullopt;
    return Snippet { name.toString(), text.toString() };
}

KeyboardItems KeyboardItems::seed()
{
    return { { QuickLink {
                 u"Orbeline"_s, QString::fromUtf8(BuildSettings::hubDefaultURL), std::nullopt } },
        {} };
}

void KeyboardItems::add(const QString& name, const QString& content)
{
    const QString text = Text::trimmed(content);
    if (text.isEmpty())
        return;
    QString named = trimmedOnTheLine(name);
    if (named.isEmpty())
        named = Text::prefix(text, 24);
    if (text.contains(u"://"_s) && !QuickLink::problem(text))
        links.append(QuickLink { named, text, std::nullopt });
    else
        snippets.append(Snippet { named, text });
}

Json KeyboardItems::toJson() const
{
    Json linkList = Json::array();
    for (const QuickLink& link : links)
        linkList.append(link.toJson());
    Json snippetList = Json::array();
    for (const Snippet& snippet : snippets)
        snippetList.append(snippet.toJson());
    Json object = Json::object();
    object.insert(u"links"_s, linkList);
    object.insert(u"snippets"_s, snippetList);
    return object;
}

std::optional<KeyboardItems> KeyboardItems::fromJson(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const QJsonValue linkList = object.value(u"links"_s);
    const QJsonValue snippetList = object.value(u"snippets"_s);
    if (!value.isObject() || !linkList.isArray() || !snippetList.isArray())
        return std::nullopt;
    KeyboardItems items;
    for (const QJsonValue& element : linkList.toArray()) {
        const std::optional<QuickLink> link = QuickLink::fromJson(element);
        if (!link)
            return std::nullopt;
        items.links.append(*link);
    }
    for (const QJsonValue& element : snippetList.toArray()) {
        const std::optional<Snippet> snippet = Snippet::fromJson(element);
        if (!snippet)
            return std::nullopt;
        items.snippets.append(*snippet);
    }
    return items;
}
