#include "Summaries/RuddoTiming.h"

#include "Base/Iso8601.h"
#include "Base/Json.h"
#include "Summaries/RunnerDate.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString noProject = u"Sans projet"_s;

// Whole milliseconds, cut towards zero; 0 for what no 64-bit integer can hold.
qint64 milliseconds(const QJsonValue& value)
{
    if (!value.isDouble())
        return 0;
    if (const auto exact = JsonRead::integer(value))
        return *exact;
    const double number = std::trunc(value.toDouble());
    // 2^63 is exact as a double; the range is [-2^63, 2^63).
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(number) || number < -limit || number >= limit)
        return 0;
    return qint64(number);
}

// The folder's last component once the path is cleaned, so "a/b/" names "b".
QString folderName(const QString& folder)
{
    const QString clean = QDir::cleanPath(folder);
    const QString last = clean.mid(clean.lastIndexOf(u'/') + 1);
    return last.isEmpty() ? noProject : last;
}

} // namespace

QList<RuddoTiming> parseTimings(const QByteArray& reply)
{
    const std::optional<QJsonObject> document = JsonRead::object(reply);
    if (!document)
        return {};
    const QJsonValue entries = document->value(u"timings"_s);
    if (!entries.isArray())
        return {};
    const QJsonArray array = entries.toArray();
    QList<RuddoTiming> timings;
    timings.reserve(array.size());
    for (const QJsonValue& entry : array) {
        if (!entry.isObject())
            return {};
        const QJsonObject object = entry.toObject();
        const auto started = runnerDate(object.value(u"started_at"_s));
        if (!started)
            continue;
        RuddoTiming timing;
        const QJsonValue project = object.value(u"project_id"_s);
        if (project.isString() && !project.toString().isEmpty())
            timing.projectID = project.toString();
        const QJsonValue folder = object.value(u"folder"_s);
        if (folder.isString())
            timing.folder = folder.toString();
        timing.kind = object.value(u"kind"_s).toString();
        timing.ms = milliseconds(object.value(u"ms"_s));
        timing.startedAt = *started;
        timings.append(timing);
    }
    return timings;
}

QList<DayEnd::ProjectTime> projectHours(const std::optional<QList<RuddoTiming>>& timings,
    const QHash<QString, QString>& names, const QList<Session>& local, const QDateTime& start,
    const QDateTime& end)
{
    QHash<QString, double> totals;
    if (timings) {
        for (const RuddoTiming& timing : *timings) {
            if (timing.kind != u"human"_s || timing.startedAt < start || timing.startedAt >= end)
                continue;
            QString name;
            if (const auto known
                = timing.projectID ? names.constFind(*timing.projectID) : names.cend();
                known != names.cend())
                name = *known;
            else if (timing.folder)
                name = folderName(*timing.folder);
            else
                name = noProject;
            totals[name] += double(timing.ms) / 1000.0;
        }
    }
    for (const Session& session : local) {
        if (session.start < start || session.start >= end)
            continue;
        if (timings && session.sentToRuddo.value_or(false))
            continue;
        QString name = noProject;
        if (session.projectName)
            name = *session.projectName;
        else if (session.projectID && names.contains(*session.projectID))
            name = names.value(*session.projectID);
        totals[name] += session.trackedSeconds();
    }

    QList<DayEnd::ProjectTime> lines;
    for (auto it = totals.cbegin(); it != totals.cend(); ++it)
        if (it.value() >= 60)
            lines.append({ it.key(), it.value() });
    std::sort(
        lines.begin(), lines.end(), [](const DayEnd::ProjectTime& a, const DayEnd::ProjectTime& b) {
            if (a.seconds != b.seconds)
                return a.seconds > b.seconds;
            return a.name < b.name;
        });
    return lines;
}

QList<DayEnd::ProjectTime> dayHours(const QList<RuddoTiming>& timings,
    const QHash<QString, QString>& names, const QDateTime& day, const QTimeZone& zone)
{
    const QDate date = day.toTimeZone(zone).date();
    return projectHours(
        timings, names, {}, date.startOfDay(zone), date.addDays(1).startOfDay(zone));
}

RunCounts runCounts(const QByteArray& reply, const QDateTime& day, const QTimeZone& zone)
{
    const QDate date = day.toTimeZone(zone).date();
    return runCounts(reply, date.startOfDay(zone), date.addDays(1).startOfDay(zone));
}

QString ruddoSince(const QDateTime& day, const QTimeZone& zone)
{
    return Iso8601::format(day.toTimeZone(zone).date().startOfDay(zone));
}
