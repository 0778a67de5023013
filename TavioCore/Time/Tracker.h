#pragma once

#include "Time/Session.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The front item that time goes to.
struct FrontItem {
    QString app;
    std::optional<QString> title;
    std::optional<QString> document;

    bool operator==(const FrontItem&) const = default;
};

// Records one timer session, cut into segments by front item. It has no clock of its own: every
// call carries the instant of its event. Instants are kept to whole seconds, as the session file
// stores them, so a stopped session matches its stored copy.
class Tracker {
public:
    Tracker() = default;

    const std::optional<Session>& session() const { return m_session; }
    bool isHeld() const { return m_isHeld; }
    bool isRunning() const { return m_session.has_value(); }
    bool isPaused() const { return m_session && !m_currentStart; }

    // A new session; without an application it starts paused. A running one is dropped.
    void start(const std::optional<QString>& app, const std::optional<QString>& title,
        const std::optional<QString>& document, const std::optional<QString>& name,
        const std::optional<QString>& projectID, const std::optional<QString>& projectName,
        const QDateTime& at);
    // The front item now; a new item, or any item while paused, opens a new segment at `at`.
    void switchTo(const QString& app, const std::optional<QString>& title,
        const std::optional<QString>& document, const QDateTime& at);
    void pause(const QDateTime& at);
    void resume(const QDateTime& at);
    void hold(const QDateTime& at);
    void release(const QDateTime& at);
    // The finished session, or nothing when none ran; the tracker is idle afterwards.
    std::optional<Session> stop(const QDateTime& at);
    // Closed segments plus the running one up to `at`.
    double elapsed(const QDateTime& at) const;

private:
    void close(const QDateTime& at);

    std::optional<Session> m_session;
    std::optional<FrontItem> m_current;
    std::optional<QDateTime> m_currentStart;
    bool m_isHeld = false;
};

// What the desktop reports on each tick of the running timer.
struct TimerTick {
    FrontItem front;
    double idleSeconds = 0; // since the user's last input
};

// The idle limit in seconds from the setting "timer.idleMinutes": 1 to 120 minutes, else 5.
double idleLimitSeconds(std::optional<qint64> idleMinutes);

// One tick of the running timer: an idle user pauses the tracker at the instant input stopped,
// otherwise the front item is reported (which also resumes after an idle pause).
void applyTick(Tracker& tracker, const TimerTick& tick, double idleLimit, const QDateTime& now);
