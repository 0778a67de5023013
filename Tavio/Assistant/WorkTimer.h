#pragma once

#include "Base/Scheduler.h"
#include "Family/RuddoAnswers.h"
#include "Platform/Workspace.h"
#include "Tavio/Launch/WindowInfo.h"
#include "Time/Category.h"
#include "Time/Session.h"
#include "Time/SessionStore.h"
#include "Time/Tracker.h"
#include "Time/WorkBlock.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class Connections;
class Defaults;
class HubClient;
class Idle;
class InternalNotifications;
class Notices;
class RunnerClient;
class TimeLogs;
class Windows;

// What the work timer stands on. The windows may be absent: sessions then carry no titles; the
// runner too: no time logs are then sent.
struct WorkTimerServices {
    Workspace& workspace;
    Idle& idle;
    HubClient& hub;
    Defaults& defaults;
    Clock& clock;
    // Where the themes' file is said to have changed.
    InternalNotifications& notifications;
    Windows* windows = nullptr;
    // The agent runner: where the time logs of stopped sessions go.
    RunnerClient* runner = nullptr;
};

// What the work timer asks of the assistant: the face, and the line that says a file could not
// be written.
struct WorkTimerLinks {
    std::function<void()> refreshMood;
    std::function<void(const std::optional<QString>&)> setSaveError;
};

// The work timer: the session's tick and front item, the hold, the stop that stores the session,
// the work blocks prepared for the hub and the time logs sent to the agent runner.
class WorkTimer final : public QObject {
    Q_OBJECT
public:
    // An agent-runner project offered for the next work session.
    using Project = RuddoProject;

    // The delays, in milliseconds.
    static constexpr qint64 tickMs = 1000;
    static constexpr qint64 happyMs = 4000;

    WorkTimer(WorkTimerServices services, Scheduler& scheduler, Notices& notices,
        Connections& connections, WorkTimerLinks links);
    ~WorkTimer() override;

    const Tracker& tracker() const { return m_tracker; }
    double elapsed() const { return m_elapsed; }
    bool isHeld() const { return m_isHeld; }
    // Until when the face is happy about a stopped session.
    const QDateTime& happyUntil() const { return m_happyUntil; }
    const QString& currentApp() const { return m_currentApp; }
    const std::optional<QString>& currentTitle() const { return m_currentTitle; }
    std::optional<qint64> frontPID() const { return m_frontPID; }
    bool canReadTitles() const { return m_canReadTitles; }
    // Asks the workspace again whether window titles can be read (the day tab's "Autoriser").
    void checkTitles();
    const std::optional<Session>& last() const { return m_last; }
    const QList<Session>& today() const { return m_today; }
    const QString& timerName() const { return m_timerName; }
    void setTimerName(const QString& name);
    const std::optional<Project>& timerProject() const { return m_timerProject; }
    void setTimerProject(const std::optional<Project>& project);
    const QList<Project>& ruddoProjects() const { return m_ruddoProjects; }
    // The day tab's load of the runner's projects publishes the list it got.
    void setRuddoProjects(const QList<Project>& projects);
    const QList<ThemeRule>& themes() const { return m_themes; }
    const QList<WorkBlock>& blocks() const { return m_blocks; }
    const QList<WorkTarget>& targets() const { return m_targets; }
    const std::optional<QString>& hubStatus() const { return m_hubStatus; }
    bool sending() const { return m_sending; }
    // Seconds since the last input of the session; a field so that it can be replaced.
    std::function<double()> idleSeconds;

    // The settings' week of timers reads the stored sessions and the runner's projects through
    // these.
    const SessionStore& sessionStore() const { return m_store; }
    // Absent when no runner was given.
    RunnerClient* runner() const { return m_services.runner; }

    // Starts a session, or stops the running one.
    void toggle();
    // Stores the running session, prepares its blocks and sends its time log.
    void stop();
    void toggleHold();
    // The application in front changed.
    void activated(const std::optional<FrontApplication>& front);
    // Books the block on the target, or on nothing; an index outside the blocks does nothing.
    void assign(qsizetype index, const std::optional<WorkTarget>& target);
    void sendBlocks();
    // Posts the logs of the sessions the runner has not taken; a pass at a time.
    QCoro::Task<> sendTimings();
    // Removes "sessions.json"; throws the removal's Failure, and then resets nothing.
    void clearHistory();
    // Edits (or, with nothing, deletes) the stored session of that start; false when none.
    bool replaceSession(const QDateTime& start, const std::optional<Session>& session);

Q_SIGNALS:
    void elapsedChanged();
    void currentAppChanged();
    void currentTitleChanged();
    void lastChanged();
    void todayChanged();
    void timerNameChanged();
    void timerProjectChanged();
    void ruddoProjectsChanged();
    void isHeldChanged();
    void canReadTitlesChanged();
    void blocksChanged();
    void targetsChanged();
    void hubStatusChanged();
    void sendingChanged();
    // A work session started or stopped.
    void sessionChanged();

private:
    void tickFired();
    void recordFront();
    WindowText frontWindow();
    void prepareBlocks(const Session& session);
    QCoro::Task<> fetchTargets();
    QCoro::Task<> sendBooked(QList<WorkBlock> booked);
    void setHubStatus(const std::optional<QString>& status);
    void reloadToday();
    QDateTime now() const;

    WorkTimerServices m_services;
    Notices& m_notices;
    Connections& m_connections;
    WorkTimerLinks m_links;

    double m_elapsed = 0;
    QString m_currentApp;
    std::optional<QString> m_currentTitle;
    std::optional<qint64> m_frontPID;
    bool m_canReadTitles = false;
    std::optional<Session> m_last;
    QList<Session> m_today;
    QString m_timerName;
    std::optional<Project> m_timerProject;
    QList<Project> m_ruddoProjects;
    bool m_isHeld = false;
    QList<WorkBlock> m_blocks;
    QList<WorkTarget> m_targets;
    std::optional<QString> m_hubStatus;
    bool m_sending = false;
    QList<ThemeRule> m_themes;
    Tracker m_tracker;
    SessionStore m_store;
    // With the runner only: the time logs of the stored sessions.
    std::unique_ptr<TimeLogs> m_timeLogs;
    Delay m_tick;
    Delay m_happyTask;
    QDateTime m_happyUntil;
};
