#include "Time/TimeReport.h"

#include "Base/Iso8601.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QList<Session> latestFirst(QList<Session> kept)
{
    std::stable_sort(kept.begin(), kept.end(),
        [](const Session& a, const Session& b) { return a.start > b.start; });
    return kept;
}

// Whole seconds of a finite, non-negative value; no caller passes anything else, and nothing
// else may crash the display.
qint64 wholeSecondsOf(double seconds)
{
    if (std::isnan(seconds) || seconds <= 0)
        return 0;
    return qint64(std::min(seconds, 1.0e12));
}

} // namespace

QList<Session> sessions(const QList<Session>& all, const QDateTime& from, const QDateTime& until)
{
    QList<Session> kept;
    for (const Session& session : all)
        if (session.start >= from && session.start < until)
            kept.append(session);
    return latestFirst(std::move(kept));
}

QList<Session> sessions(const QList<Session>& all, const QDateTime& date, const Calendar& calendar)
{
    const QDate day = calendar.local(date).date();
    QList<Session> kept;
    for (const Session& session : all)
        if (calendar.local(session.start).date() == day)
            kept.append(session);
    return latestFirst(std::move(kept));
}

std::optional<Json> timingBody(const Session& session)
{
    if (!session.projectID || session.projectID->isEmpty() || session.segments.isEmpty())
        return std::nullopt;
    const double tracked = session.trackedSeconds();
    if (!(tracked >= 60))
        return std::nullopt;
    Json body = Json::object();
    body.insert(u"kind"_s, u"human"_s);
    body.insert(u"label"_s, session.name.value_or(u"minuteur"_s));
    body.insert(u"source"_s, u"tavio"_s);
    body.insert(u"project_id"_s, *session.projectID);
    body.insert(u"ms"_s, qint64(std::llround(tracked * 1000.0)));
    body.insert(u"started_at"_s, Iso8601::format(session.start));
    body.insert(u"ok"_s, true);
    return body;
}

QString clock(double seconds)
{
    const qint64 s = wholeSecondsOf(seconds);
    if (s < 3600)
        return QString::asprintf("%lld:%02lld", s / 60, s % 60);
    return QString::asprintf("%lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
}

QString human(double seconds)
{
    const qint64 m = wholeSecondsOf(seconds) / 60;
    if (m < 60)
        return u"%1 min"_s.arg(m);
    return QString::asprintf("%lld h %02lld", m / 60, m % 60);
}
