#include "VunLinks/QuickLink.h"

#include "Base/Json.h"
#include "VunLinks/LinkFailure.h"

#include <QJsonArray>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

const QRegularExpression& argumentPattern()
{
    static const QRegularExpression pattern(u"\\{argument[^}]*\\}"_s);
    return pattern;
}

const QRegularExpression& namedArgumentPattern()
{
    static const QRegularExpression pattern(u"\\{argument(?:\\s+name=\"([^\"]*)\")?[^}]*\\}"_s);
    return pattern;
}

// RFC 3986 query characters less "&", "+", "=", "?", "#" and "/": what a value may keep.
QString encodeValue(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value, "!$'()*,;:@"));
}

// Spaces and tabs only: a line break is part of what the user typed.
QString trimBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(start, end - start);
}

// Schemes that run code, read local files or reach into this application.
bool isForbiddenScheme(const QString& scheme)
{
    static const QStringList forbidden { u"file"_s, u"javascript"_s, u"data"_s, u"tavio"_s,
        u"about"_s };
    return forbidden.contains(scheme);
}

QUrl parseAddress(const QString& text)
{
    return QUrl(text, QUrl::TolerantMode);
}

// The names a link's application is looked up by, in order.
QStringList lookupNames(const QString& app)
{
    QString id = app.toLower();
    id.remove(u".app"_s);
    id.remove(u".desktop"_s);
    return id == app ? QStringList { id } : QStringList { id, app };
}

} // namespace

QStringList QuickLink::argumentNames() const
{
    QStringList names;
    auto matches = namedArgumentPattern().globalMatch(url);
    while (matches.hasNext()) {
        const auto match = matches.next();
        names.append(match.hasCaptured(1) ? match.captured(1) : u"texte"_s);
    }
    return names;
}

QString QuickLink::filled(const QStringList& arguments, const std::optional<QString>& clipboard,
    const QDateTime& now) const
{
    QString text = url;
    // Encoded values hold no brace, so each pass removes one placeholder for good.
    for (qsizetype index = 0;; ++index) {
        const auto match = argumentPattern().match(text);
        if (!match.hasMatch())
            break;
        const QString value = index < arguments.size() ? encodeValue(arguments[index]) : QString();
        text.replace(match.capturedStart(), match.capturedLength(), value);
    }
    text.replace(u"{clipboard}"_s, encodeValue(clipboard.value_or(QString())));
    text.replace(u"{date}"_s, now.toLocalTime().date().toString(Qt::ISODate));
    return text;
}

std::optional<QString> QuickLink::problem(const QString& address)
{
    const QString trimmed = trimBlanks(address);
    if (trimmed.isEmpty())
        return u"Indique une adresse."_s;
    const QuickLink probe { QString(), trimmed, std::nullopt };
    const QString sample = probe.filled(
        QStringList(probe.argumentNames().size(), u"x"_s), u"x"_s, QDateTime::currentDateTime());
    const QUrl parsed = parseAddress(sample);
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        return u"L'adresse doit commencer par https:// (ou nom-de-app://)."_s;
    const QString scheme = parsed.scheme().toLower();
    if (isForbiddenScheme(scheme))
        return u"Les liens « %1: » ne sont pas autorisés."_s.arg(scheme);
    if (scheme != u"http" && scheme != u"https")
        return {};
    if (parsed.host().isEmpty())
        return u"Il manque le nom du site après %1://."_s.arg(scheme);
    return {};
}

std::optional<QuickLink::Target> QuickLink::target(const QStringList& arguments,
    const std::optional<QString>& clipboard, const QDateTime& now,
    const ApplicationLookup& application) const
{
    const QUrl parsed = parseAddress(filled(arguments, clipboard, now));
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        return {};
    // Links come from imports too: never hand a local file or a script to the desktop.
    if (isForbiddenScheme(parsed.scheme().toLower()))
        return {};
    Target result { parsed, std::nullopt };
    if (app && application) {
        for (const QString& candidate : lookupNames(*app)) {
            result.application = application(candidate);
            if (result.application)
                break;
        }
    }
    return result;
}

Json QuickLink::toJson() const
{
    Json object = Json::object();
    object.insert(u"name"_s, name);
    object.insert(u"url"_s, url);
    object.insertIf(u"app"_s, app);
    return object;
}

std::optional<QuickLink> QuickLink::fromJson(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const QJsonValue nameValue = object.value(u"name"_s);
    const QJsonValue urlValue = object.value(u"url"_s);
    if (!value.isObject() || !nameValue.isString() || !urlValue.isString())
        return {};
    QuickLink link { nameValue.toString(), urlValue.toString(), std::nullopt };
    if (object.contains(u"app"_s)) {
        const QJsonValue appValue = object.value(u"app"_s);
        if (appValue.isString())
            link.app = appValue.toString();
        else if (!appValue.isNull())
            return {};
    }
    return link;
}

QList<QuickLink> parseQuickLinks(const QByteArray& data)
{
    int offset = 0;
    const std::optional<QJsonValue> document = JsonRead::parse(data, &offset);
    if (!document)
        throw LinkFailure(u"Ce n'est pas du JSON valide (erreur à la position %1)."_s.arg(offset));
    if (!document->isArray())
        throw LinkFailure(u"Ce n'est pas une liste de liens."_s);
    const QJsonArray array = document->toArray();
    for (const QJsonValue& item : array) {
        if (!item.isObject())
            throw LinkFailure(u"Ce n'est pas une liste de liens."_s);
    }

    QList<QuickLink> links;
    for (const QJsonValue& item : array) {
        const QJsonObject object = item.toObject();
        const QJsonValue nameValue = object.value(u"name"_s);
        if (!nameValue.isString())
            continue;
        const QString name = trimBlanks(nameValue.toString());
        if (name.isEmpty())
            continue;
        const QJsonValue address
            = object.contains(u"link"_s) ? object.value(u"link"_s) : object.value(u"url"_s);
        if (!address.isString())
            continue;
        const QString url = trimBlanks(address.toString());
        if (url.isEmpty())
            continue;
        const QJsonValue appValue
            = object.contains(u"openWith"_s) ? object.value(u"openWith"_s) : object.value(u"app"_s);
        std::optional<QString> app;
        if (appValue.isString())
            app = appValue.toString();
        links.append({ name, url, app });
    }
    return links;
}
