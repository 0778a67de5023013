#include "Tools/UsageJournal.h"

#include "Base/FileStore.h"
#include "Base/Json.h"
#include "Base/TavioHome.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QUrlQuery>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

Json countsJson(const QMap<QString, qint64>& counts)
{
    Json object = Json::object();
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        object.insert(it.key(), Json(it.value()));
    return object;
}

std::optional<QMap<QString, qint64>> countsOf(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    QMap<QString, qint64> counts;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto count = JsonRead::integer(it.value());
        if (!count)
            return std::nullopt;
        counts.insert(it.key(), *count);
    }
    return counts;
}

QStringList listLines(const QMap<QString, qint64>& counts, int top)
{
    QList<QPair<QString, qint64>> entries;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        entries.append({ it.key(), it.value() });
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second)
            return a.second > b.second;
        return a.first < b.first;
    });
    QStringList lines;
    for (qsizetype i = 0; i < entries.size() && i < top; ++i)
        lines.append(u"- "_s + entries[i].first + u" : "_s + QString::number(entries[i].second)
            + u" fois"_s);
    if (lines.isEmpty())
        lines.append(u"- rien"_s);
    return lines;
}

} // namespace

QString UsageJournal::key(const QDateTime& date, const Calendar& calendar)
{
    const QDate day = calendar.local(date).date();
    return QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
}

void UsageJournal::openedFromTavio(const QString& name, const QDateTime& at)
{
    if (!name.isEmpty())
        ++days[key(at, Calendar::current())].fromTavio[name];
}

void UsageJournal::switched(const QString& name, const QDateTime& at)
{
    if (!name.isEmpty())
        ++days[key(at, Calendar::current())].elsewhere[name];
}

void UsageJournal::searchFoundNothing(const QDateTime& at)
{
    ++days[key(at, Calendar::current())].noResult;
}

QString UsageJournal::label(const QString& link)
{
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid())
        return u"lien"_s;
    const QString scheme = url.scheme().toLower();
    if (!url.host().isEmpty() && scheme.startsWith(u"http")) {
        QString host = url.host();
        if (host.startsWith(u"www."))
            host = host.mid(4);
        return host;
    }
    if (url.isLocalFile()) {
        QString path = url.path();
        while (path.size() > 1 && path.endsWith(u'/'))
            path.chop(1);
        return u"dossier "_s + path.section(u'/', -1);
    }
    if (!scheme.isEmpty())
        return u"app "_s + scheme;
    return u"lien"_s;
}

void UsageJournal::prune(int keepingDays, const QDateTime& now, const Calendar& calendar)
{
    const QDate cut = calendar.local(now).date().addDays(-keepingDays);
    if (!cut.isValid())
        return;
    const QString cutKey = QString::asprintf("%04d-%02d-%02d", cut.year(), cut.month(), cut.day());
    for (auto it = days.begin(); it != days.end();) {
        if (it.key() < cutKey)
            it = days.erase(it);
        else
            ++it;
    }
}

UsageJournal::Day UsageJournal::week(const QDateTime& ending, const Calendar& calendar) const
{
    Day total;
    const QDate last = calendar.local(ending).date();
    for (int offset = 0; offset >= -6; --offset) {
        const QDate date = last.addDays(offset);
        if (!date.isValid())
            continue;
        const auto found = days.constFind(
            QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day()));
        if (found == days.cend())
            continue;
        for (auto it = found->fromTavio.cbegin(); it != found->fromTavio.cend(); ++it)
            total.fromTavio[it.key()] += it.value();
        for (auto it = found->elsewhere.cbegin(); it != found->elsewhere.cend(); ++it)
            total.elsewhere[it.key()] += it.value();
        total.noResult += found->noResult;
    }
    return total;
}

QString UsageJournal::summary(const QDateTime& ending, const Calendar& calendar, int top) const
{
    const Day total = week(ending, calendar);
    QStringList lines { u"Ce que tu as ouvert ailleurs"_s,
        u"Du "_s + frenchDate(calendar.local(ending).addDays(-6), calendar) + u" au "_s
            + frenchDate(ending, calendar),
        QString(), u"Apps ouvertes sans Tavio :"_s };
    lines += listLines(total.elsewhere, top);
    lines += { QString(), u"Ouvert depuis Tavio :"_s };
    lines += listLines(total.fromTavio, top);
    lines += {
        QString(), u"Recherches sans résultat : "_s + QString::number(total.noResult), QString(),
        u"Tavio ne garde que des comptes : ni ce que tu tapes, ni les titres, ni les adresses complètes."_s
    };
    return lines.join(u'\n');
}

QString UsageJournal::url()
{
    return TavioHome::file(u"usage.json"_s);
}

namespace {

std::optional<UsageJournal> decodeJournal(const QByteArray& bytes, QString* reason)
{
    const auto refuse = [reason](const QString& why) -> std::optional<UsageJournal> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    const std::optional<QJsonObject> root = JsonRead::object(bytes, reason);
    if (!root)
        return std::nullopt;
    const QJsonValue daysValue = root->value(u"days"_s);
    if (!daysValue.isObject())
        return refuse(u"« days » manque ou n'est pas un objet"_s);
    UsageJournal journal;
    const QJsonObject object = daysValue.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QJsonObject day = it.value().toObject();
        const auto fromTavio = countsOf(day.value(u"fromTavio"_s));
        const auto elsewhere = countsOf(day.value(u"elsewhere"_s));
        const auto noResult = JsonRead::integer(day.value(u"noResult"_s));
        if (!it.value().isObject() || !fromTavio || !elsewhere || !noResult)
            return refuse(u"le jour « %1 » est incomplet ou mal formé"_s.arg(it.key()));
        journal.days.insert(it.key(), UsageJournal::Day { *fromTavio, *elsewhere, *noResult });
    }
    return journal;
}

FileStore::Store fileOf(const QString& path)
{
    // Counts only: a damaged journal is set aside and started anew rather than refused.
    return { path,
        [](const QByteArray& bytes) -> std::optional<QString> {
            QString reason;
            if (decodeJournal(bytes, &reason))
                return std::nullopt;
            return reason;
        },
        FileStore::Store::Damaged::setAside };
}

} // namespace

UsageJournal UsageJournal::load(const QString& path)
{
    const FileStore::Read read = FileStore::read(path);
    if (!read.ok())
        return {};
    return decodeJournal(read.bytes, nullptr).value_or(UsageJournal {});
}

QByteArray UsageJournal::encoded() const
{
    Json all = Json::object();
    for (auto it = days.cbegin(); it != days.cend(); ++it) {
        Json day = Json::object();
        day.insert(u"fromTavio"_s, countsJson(it->fromTavio));
        day.insert(u"elsewhere"_s, countsJson(it->elsewhere));
        day.insert(u"noResult"_s, Json(it->noResult));
        all.insert(it.key(), day);
    }
    Json root = Json::object();
    root.insert(u"days"_s, all);
    return JsonWriter::write(root);
}

void UsageJournal::save(const QString& path) const
{
    FileStore::write(fileOf(path), encoded());
}

void UsageJournal::update(const QString& path, const std::function<void(UsageJournal&)>& change)
{
    FileStore::update(fileOf(path), [&](const FileStore::Current& current) {
        UsageJournal journal;
        if (current.ok())
            journal = decodeJournal(current.bytes, nullptr).value_or(UsageJournal {});
        change(journal);
        return std::optional<QByteArray>(journal.encoded());
    });
}

QString frenchDate(const QDateTime& date, const Calendar& calendar)
{
    static const QStringList months { u"janv."_s, u"févr."_s, u"mars"_s, u"avr."_s, u"mai"_s,
        u"juin"_s, u"juil."_s, u"août"_s, u"sept."_s, u"oct."_s, u"nov."_s, u"déc."_s };
    const QDate day = calendar.local(date).date();
    return QString::number(day.day()) + u' ' + months.value(day.month() - 1) + u' '
        + QString::number(day.year());
}

std::optional<QUrl> mailDraftURL(const QString& to, const QString& subject, const QString& body)
{
    QUrl url;
    url.setScheme(u"mailto"_s);
    // One recipient: "?" and "#" stay in the path, and "," would start another address.
    QString recipient = QString::fromLatin1(QUrl::toPercentEncoding(to, "@"));
    url.setPath(recipient, QUrl::StrictMode);
    QUrlQuery query;
    auto encoded = [](const QString& text) {
        // Every delimiter is encoded, so a field never adds a header.
        return QString::fromLatin1(QUrl::toPercentEncoding(text));
    };
    query.setQueryItems({ { u"subject"_s, encoded(subject) }, { u"body"_s, encoded(body) } });
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}
