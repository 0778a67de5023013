#include "Time/Tracker.h"

#include <algorithm>
#include <cmath>

void Tracker::close(const QDateTime& at)
{
    const QDateTime end = wholeSeconds(at);
    if (m_current && m_currentStart && end > *m_currentStart && m_session)
        m_session->segments.append(Segment {
            m_current->app, m_current->title, m_current->document, *m_currentStart, end });
    m_currentStart.reset();
}

void Tracker::start(const std::optional<QString>& app, const std::optional<QString>& title,
    const std::optional<QString>& document, const std::optional<QString>& name,
    const std::optional<QString>& projectID, const std::optional<QString>& projectName,
    const QDateTime& at)
{
    m_session = Session(wholeSeconds(at), name, projectID, projectName);
    m_isHeld = false;
    if (app) {
        m_current = FrontItem { *app, title, document };
        m_currentStart = m_session->start;
    } else {
        m_current.reset();
        m_currentStart.reset();
    }
}

void Tracker::switchTo(const QString& app, const std::optional<QString>& title,
    const std::optional<QString>& document, const QDateTime& at)
{
    if (!m_session || m_isHeld)
        return;
    const FrontItem item { app, title, document };
    if (m_current == item && m_currentStart)
        return;
    close(at);
    m_current = item;
    m_currentStart = wholeSeconds(at);
}

void Tracker::pause(const QDateTime& at)
{
    close(at);
}

void Tracker::resume(const QDateTime& at)
{
    if (!m_session || m_isHeld || m_currentStart || !m_current)
        return;
    m_currentStart = wholeSeconds(at);
}

void Tracker::hold(const QDateTime& at)
{
    if (!m_session)
        return;
    close(at);
    m_isHeld = true;
}

void Tracker::release(const QDateTime& at)
{
    if (!m_isHeld)
        return;
    m_isHeld = false;
    resume(at);
}

std::optional<Session> Tracker::stop(const QDateTime& at)
{
    close(at);
    std::optional<Session> result = std::move(m_session);
    if (result)
        result->end = wholeSeconds(at);
    m_session.reset();
    m_current.reset();
    m_isHeld = false;
    return result;
}

double Tracker::elapsed(const QDateTime& at) const
{
    if (!m_session)
        return 0;
    double sum = m_session->trackedSeconds();
    if (m_currentStart)
        sum += double(m_currentStart->msecsTo(at)) / 1000.0;
    return sum;
}

double idleLimitSeconds(std::optional<qint64> idleMinutes)
{
    const qint64 minutes
        = idleMinutes && *idleMinutes >= 1 && *idleMinutes <= 120 ? *idleMinutes : 5;
    return double(minutes) * 60.0;
}

void applyTick(Tracker& tracker, const TimerTick& tick, double idleLimit, const QDateTime& now)
{
    // A platform that cannot tell the idle time reports nothing usable: count the user as present.
    double idle = std::isfinite(tick.idleSeconds) && tick.idleSeconds > 0 ? tick.idleSeconds : 0;
    idle = std::min(idle, 1.0e9); // keeps the millisecond count in range

    if (!tracker.isPaused() && idle >= idleLimit) {
        tracker.pause(now.addMSecs(-qint64(std::llround(idle * 1000.0))));
    } else if (idle < idleLimit) {
        tracker.switchTo(tick.front.app, tick.front.title, tick.front.document, now);
    }
}
