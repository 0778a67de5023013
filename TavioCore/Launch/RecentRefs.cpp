#include "Launch/RecentRefs.h"

#include "Base/Failure.h"
#include "Base/FileStore.h"
#include "Base/Iso8601.h"
#include "Base/Json.h"
#include "Base/TavioHome.h"
#include "VunKit/VunLink.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int keptOnOpening = 30;

std::optional<QList<RecentRef>> decode(const QByteArray& bytes, QString* reason)
{
    const std::optional<QJsonArray> array = JsonRead::array(bytes, reason);
    if (!array)
        return std::nullopt;
    QList<RecentRef> entries;
    entries.reserve(array->size());
    for (qsizetype i = 0; i < array->size(); ++i) {
        QString error;
        std::optional<RecentRef> entry = RecentRef::fromJson(array->at(i), &error);
        if (!entry) {
            if (reason)
                *reason = u"entrée %1 : %2"_s.arg(i + 1).arg(error);
            return std::nullopt;
        }
        entries.append(std::move(*entry));
    }
    return entries;
}

QByteArray encode(const QList<RecentRef>& entries)
{
    Json array = Json::array();
    for (const RecentRef& entry : entries)
        array.append(entry.toJson());
    return JsonWriter::write(array);
}

} // namespace

RecentRef::RecentRef(const VunRef& reference, std::optional<VunApp> app,
    std::optional<QString> name, const QDateTime& when)
    : ref(reference)
    , appName(app ? std::optional<QString>(toString(*app)) : std::nullopt)
    , title(std::move(name))
    , at(when)
{
}

std::optional<VunApp> RecentRef::app() const
{
    return appName ? fromString<VunApp>(*appName) : std::nullopt;
}

QUrl RecentRef::url() const
{
    return VunLink::url(ref, app());
}

Json RecentRef::toJson() const
{
    // Json keeps the insertion order; QJsonObject would sort the keys.
    Json object = Json::object();
    object.insert(u"ref"_s, ref.description());
    object.insertIf(u"title"_s, title);
    object.insert(u"at"_s, Iso8601::format(at));
    object.insertIf(u"app"_s, appName);
    return object;
}

std::optional<RecentRef> RecentRef::fromJson(const QJsonValue& value, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!value.isObject())
        return fail(u"ce n'est pas un objet"_s);
    const QJsonObject object = value.toObject();
    if (!object.contains(u"ref"_s))
        return fail(u"« ref » manque"_s);
    const std::optional<VunRef> ref = VunRef::fromJson(object.value(u"ref"_s));
    if (!ref)
        return fail(u"« ref » n'est pas une référence valide"_s);
    const QJsonValue at = object.value(u"at"_s);
    const std::optional<QDateTime> when
        = at.isString() ? Iso8601::parse(at.toString()) : std::nullopt;
    if (!when)
        return fail(u"« at » n'est pas une date ISO 8601"_s);
    std::optional<QString> title;
    std::optional<QString> app;
    if (!JsonRead::optional(object, u"title"_s, title, JsonRead::string)
        || !JsonRead::optional(object, u"app"_s, app, JsonRead::string))
        return fail(u"« title » ou « app » n'est pas un texte"_s);
    RecentRef entry(*ref, std::nullopt, std::move(title), *when);
    entry.appName = std::move(app);
    return entry;
}

RecentRefs RecentRefs::standard()
{
    return RecentRefs { TavioHome::file(u"recent-refs.json"_s) };
}

QList<RecentRef> RecentRefs::load() const
{
    const FileStore::Read file = FileStore::read(url);
    if (!file.ok())
        return {};
    return decode(file.bytes, nullptr).value_or(QList<RecentRef>());
}

void RecentRefs::record(const RecentRef& entry, int keep) const
{
    const FileStore::Store file { url,
        FileStore::decodedBy(
            [](const QByteArray& bytes, QString* reason) { return decode(bytes, reason); }),
        FileStore::Store::Damaged::setAside };
    // A damaged list is set aside and started anew: recents are not worth refusing work for.
    FileStore::update(file, [&](const FileStore::Current& current) {
        QList<RecentRef> old;
        if (current.ok())
            old = decode(current.bytes, nullptr).value_or(QList<RecentRef>());

        RecentRef first = entry;
        if (!first.title) {
            for (const RecentRef& e : std::as_const(old)) {
                if (e.ref == first.ref) {
                    first.title = e.title;
                    break;
                }
            }
        }
        QList<RecentRef> entries { first };
        for (const RecentRef& e : std::as_const(old))
            if (e.ref != first.ref)
                entries.append(e);
        entries = entries.first(std::clamp<qsizetype>(keep, 0, entries.size()));
        return encode(entries);
    });
}

void RecentRefs::record(
    const QUrl& opening, const std::optional<QString>& title, const QDateTime& at) const
{
    const std::optional<VunRef> ref = VunLink::ref(opening);
    if (!ref)
        return;
    const std::optional<VunApp> app = fromString<VunApp>(opening.scheme().toLower());
    try {
        record(RecentRef(*ref, app, title, at), keptOnOpening);
    } catch (const Failure& failure) {
        // Opening the link matters more than remembering it.
        qWarning("Tavio: %s", qPrintable(failure.description()));
    }
}

QList<RecentRef> RecentRefs::resume(const QList<RecentRef>& entries, int limit)
{
    QList<RecentRef> sorted = entries;
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const RecentRef& a, const RecentRef& b) { return a.at > b.at; });
    QList<RecentRef> kept;
    QList<VunApp> seen;
    for (const RecentRef& entry : std::as_const(sorted)) {
        if (kept.size() >= limit)
            break;
        const VunApp app = entry.app().value_or(home(entry.ref.kind()));
        if (seen.contains(app))
            continue;
        seen.append(app);
        kept.append(entry);
    }
    return kept;
}

QString recentAge(const QDateTime& date, const QDateTime& now, const Calendar& calendar)
{
    if (date.secsTo(now) < 60)
        return u"à l'instant"_s;

    const QDateTime from = calendar.local(date);
    const QDateTime to = calendar.local(now);
    const auto ago
        = [](qint64 count, QStringView unit) { return u"il y a %1 %2"_s.arg(count).arg(unit); };

    int months
        = (to.date().year() - from.date().year()) * 12 + to.date().month() - from.date().month();
    if (months > 0 && from.addMonths(months) > to)
        --months;
    if (months >= 12)
        return ago(months / 12, u"a");
    if (months > 0)
        return ago(months, u"m.");

    qint64 days = from.date().daysTo(to.date());
    if (days > 0 && from.addDays(days) > to)
        --days;
    if (days >= 7)
        return ago(days / 7, u"sem.");
    if (days > 0)
        return ago(days, u"j");

    const qint64 seconds = from.addDays(days).secsTo(to);
    if (seconds >= 3600)
        return ago(seconds / 3600, u"h");
    if (seconds >= 60)
        return ago(seconds / 60, u"min");
    return ago(seconds, u"s");
}
