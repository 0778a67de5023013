#pragma once

#include "Assistant/Mood.h"
#include "Base/Calendar.h"
#include "Base/Scheduler.h"
#include "Family/OdrinReminders.h"
#include "Family/OdrinTasks.h"
#include "Family/RuddoAnswers.h"
#include "Launch/Reminder.h"
#include "MCP/MCPAsk.h"
#include "MCP/MCPHub.h"
#include "Notifications/CallHold.h"
#include "Platform/Workspace.h"
#include "Sources/GoogleChatSource.h"
#include "Summaries/Concentration.h"
#include "Summaries/DayEnd.h"
#include "Summaries/Morning.h"
#include "Tavio/Assistant/Availability.h"
#include "Tavio/Assistant/Connections.h"
#include "Tavio/Assistant/Informer.h"
#include "Tavio/Assistant/Notices.h"
#include "Tavio/Assistant/NotificationIntake.h"
#include "Tavio/Assistant/Reminders.h"
#include "Tavio/Launch/WindowInfo.h"
#include "Time/Category.h"
#include "Time/Session.h"
#include "Time/SessionStore.h"
#include "Time/Tracker.h"
#include "Time/WorkBlock.h"

#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class AssistantVoice;
class Clock;
class DailySummaries;
class Defaults;
class FocusStatus;
class HubClient;
class Idle;
class Microphone;
class NotificationSource;
class SecretStore;
class SessionEnvironment;
class Sounds;
class ToolsModel;
class Connector;
class ConnectorAssistant;
class Windows;
class ZaroClock;

// What the assistant stands on: the owner's backends and the models it calls. The voice, the
// daily summaries and the tools model may be absent: their calls are then skipped.
struct AssistantServices {
    Workspace& workspace;
    Idle& idle;
    FocusStatus& focus;
    Sounds& sounds;
    SecretStore& secrets;
    SessionEnvironment& session;
    HubClient& hub;
    Defaults& defaults;
    Clock& clock;
    AssistantVoice* voice = nullptr;
    DailySummaries* summaries = nullptr;
    ToolsModel* tools = nullptr;
    // The microphone's use, sampled every 3 seconds; absent: no call is ever detected.
    Microphone* microphone = nullptr;
    // The front window's title for the work timer; absent: sessions carry no titles.
    Windows* windows = nullptr;
    // Where the time logs of stopped sessions go; absent: none are sent.
    ZaroClock* runner = nullptr;
    // Where the answers to agents' asks save their grants; absent: none are saved.
    Connector* connector = nullptr;
    // Google's addresses, and the browser that a sign-in opens (the workspace's default
    // handler when empty).
    GoogleChatSource::Endpoints google = GoogleChatSource::Endpoints::google();
    GoogleChatSource::Opener browser = {};
};

// The one state object of the application, on the GUI thread: every notification, timer tick
// and user action of the core passes through it, and the notch, the menu, the toast cards and
// the launcher follow its published fields, each with its own signal, emitted only on a change.
class Assistant final : public Informer, public NotificationIntake {
    Q_OBJECT
public:
    // An agent-runner project offered for the next work session.
    using Project = RuddoProject;
    // An approval waiting in the notch; its reply is given exactly once.
    using AskQueue = MCPAskQueue<std::function<void(bool)>>;

    // The delays of the core, in milliseconds.
    static constexpr qint64 hoverInMs = 150;
    static constexpr qint64 hoverOutMs = 350;
    static constexpr int clockMs = 60000;

    explicit Assistant(AssistantServices services, QObject* parent = nullptr);
    ~Assistant() override;

    // Published state.
    Mood mood() const { return m_mood; }
    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    double notchHeight() const { return m_notchHeight; }
    void setNotchHeight(double height);
    double elapsed() const { return m_elapsed; }
    const QString& currentApp() const { return m_currentApp; }
    const std::optional<QString>& currentTitle() const { return m_currentTitle; }
    const std::optional<Session>& last() const { return m_last; }
    const QList<Session>& today() const { return m_today; }
    const QString& timerName() const { return m_timerName; }
    void setTimerName(const QString& name);
    const std::optional<Project>& timerProject() const { return m_timerProject; }
    void setTimerProject(const std::optional<Project>& project);
    const QList<Project>& ruddoProjects() const { return m_ruddoProjects; }
    bool isHeld() const { return m_isHeld; }
    const std::optional<QString>& saveError() const { return m_saveError; }
    void setSaveError(const std::optional<QString>& error);
    bool canReadTitles() const { return m_canReadTitles; }
    const std::optional<Mood>& preview() const { return m_preview; }
    void setPreview(const std::optional<Mood>& mood);
    const std::optional<Mood>& activity() const { return m_activity; }
    void setActivity(const std::optional<Mood>& mood);
    bool listening() const { return m_listening; }
    void setListening(bool listening);
    bool mouthOpen() const { return m_mouthOpen; }
    void setMouthOpen(bool open);
    const QList<WorkBlock>& blocks() const { return m_blocks; }
    const QList<WorkTarget>& targets() const { return m_targets; }
    const std::optional<QString>& hubStatus() const { return m_hubStatus; }
    bool sending() const { return m_sending; }
    const QList<ThemeRule>& themes() const { return m_themes; }
    const Tracker& tracker() const { return m_tracker; }
    std::optional<qint64> frontPID() const { return m_frontPID; }
    const AskQueue& asks() const { return m_asks; }
    // Seconds since the last input of the session; a field so that it can be replaced.
    std::function<double()> idleSeconds;
    // Run when the face is tapped; the notch controller makes it the launcher toggle.
    std::function<void()> onFaceTap = [] {};

    Scheduler& scheduler() { return m_scheduler; }
    // The notifications' intake and presentation.
    Notices& notices() { return m_notices; }
    const Notices& notices() const { return m_notices; }
    // The sources and the connections to the work hub and Google Chat.
    Connections& connections() { return m_connections; }
    const Connections& connections() const { return m_connections; }
    // Focus periods, calls and meeting holds, and the summary glances they hold back.
    Availability& availability() { return m_availability; }
    const Availability& availability() const { return m_availability; }
    // Own reminders and the notes app's tasks due now.
    Reminders& reminders() { return m_reminders; }
    const Reminders& reminders() const { return m_reminders; }

    // State and lifecycle.
    void prepareForQuit();
    // What the 60-second clock runs.
    void clockTick();

    // What the notices do, for the sources and subsystems that hold the assistant.
    void receive(const TavioNotification& notification) override;
    void inform(const QString& title, const QString& body, bool evenWhenQuiet) override;
    void refreshMood();
    // The pointer enters or leaves the notch, which opens or closes a moment later.
    void hover(bool inside);

    // The work timer: a stopped session is stored, its work blocks prepared for the hub and
    // its time log sent to the agent runner.
    static constexpr qint64 tickMs = 1000;
    static constexpr qint64 happyMs = 4000;
    void toggleTimer();
    void toggleHold();
    // Books the block on the target, or on nothing; an index outside the blocks does nothing.
    void assign(qsizetype index, const std::optional<WorkTarget>& target);
    void sendBlocks();
    // The day tab's load of the runner's projects publishes the list it got.
    void setRuddoProjects(const QList<Project>& projects);
    // Asks the workspace again whether window titles can be read (the day tab's "Autoriser").
    void checkTitles();
    // Posts the logs of the sessions the runner has not taken; a pass at a time.
    QCoro::Task<> sendTimings();
    // Agents' asks, answered in the notch. confirmMCP may be called on any thread: the ask is
    // queued on this one, and the returned function withdraws it there (the hub's time-out).
    MCPHub::Cancel confirmMCP(const MCPAsk& ask, MCPHub::ConfirmDone done);
    // Shows the oldest ask, or clears the ask glance when none waits.
    void showAsk();
    // The notch glance's four answers to the ask of that id; nothing when it was withdrawn.
    enum class AskAnswer { once, refuse, session, always };
    void answerAsk(const QString& id, AskAnswer answer);
    void refuseAllMCP();
    // Sends the decision on the runner's approval and shows its outcome in a short glance.
    void answerApproval(const TavioNotification& notification, const QString& id, bool approve);
    // What the agent connector holds: this assistant's asks and flashes, while it lives.
    ConnectorAssistant& connectorSide();
    // The runner's approval API and key file; only tests change them.
    QUrl approvalBase;
    QString approvalKeyPath;

    // Removes "sessions.json"; throws the removal's Failure, and then resets nothing.
    void clearHistory();
    // Edits (or, with nothing, deletes) the stored session of that start; false when none.
    bool replaceSession(const QDateTime& start, const std::optional<Session>& session);

    // The settings' week of timers reads the stored sessions and the runner's projects through
    // these.
    const SessionStore& sessionStore() const { return m_store; }
    // Absent when no runner was given.
    ZaroClock* runner() const { return m_services.runner; }
    // Empties the notifications: the pending glance goes, the inbox is emptied (and saved a
    // moment later), then a waiting ask shows again.
    void emptyInbox();
    // The first-run window opens the notch itself: a pending open or close from the pointer
    // is dropped first.
    void cancelHover();

Q_SIGNALS:
    void moodChanged();
    void expandedChanged();
    void notchHeightChanged();
    void elapsedChanged();
    void currentAppChanged();
    void currentTitleChanged();
    void lastChanged();
    void todayChanged();
    void timerNameChanged();
    void timerProjectChanged();
    void ruddoProjectsChanged();
    void isHeldChanged();
    void saveErrorChanged();
    void canReadTitlesChanged();
    void previewChanged();
    void activityChanged();
    void listeningChanged();
    void mouthOpenChanged();
    void blocksChanged();
    void targetsChanged();
    void hubStatusChanged();
    void sendingChanged();
    // A work session started or stopped.
    void sessionChanged();

private:
    template<typename T> void publish(T& field, T value, void (Assistant::*changed)())
    {
        if (field == value)
            return;
        field = std::move(value);
        Q_EMIT(this->*changed)();
    }
    void setMood(Mood mood);
    // The notch opens, a pending open or close from the pointer dropped.
    void openNotch();
    void activated(const std::optional<FrontApplication>& front);
    void tickFired();
    void recordFront();
    WindowText frontWindow();
    void prepareBlocks(const Session& session);
    QCoro::Task<> fetchTargets();
    QCoro::Task<> sendBooked(QList<WorkBlock> booked);
    void setHubStatus(const std::optional<QString>& status);
    void reloadToday();
    void stopTimer();
    void withdrawAsk(const QString& id);
    QCoro::Task<> sendApproval(
        QNetworkRequest request, TavioNotification notification, bool approve);
    QDateTime now() const;

    AssistantServices m_services;
    // Before every delay below, which cancel their task on it when they go.
    Scheduler m_scheduler;
    // The assistant's own state, before its parts: they may report to it while they load.
    Mood m_mood = Mood::idle;
    bool m_expanded = false;
    double m_notchHeight = 0;
    std::optional<QString> m_saveError;
    std::optional<Mood> m_preview;
    std::optional<Mood> m_activity;
    bool m_listening = false;
    bool m_mouthOpen = false;
    QTimer m_clockTimer;
    Delay m_hoverTask { m_scheduler };

    Notices m_notices;
    Connections m_connections;
    Availability m_availability;
    Reminders m_reminders;

    double m_elapsed = 0;
    QString m_currentApp;
    std::optional<QString> m_currentTitle;
    std::optional<Session> m_last;
    QList<Session> m_today;
    QString m_timerName;
    std::optional<Project> m_timerProject;
    QList<Project> m_ruddoProjects;
    bool m_isHeld = false;
    bool m_sendingTimings = false;
    bool m_canReadTitles = false;
    QList<WorkBlock> m_blocks;
    QList<WorkTarget> m_targets;
    std::optional<QString> m_hubStatus;
    bool m_sending = false;
    QList<ThemeRule> m_themes;
    Tracker m_tracker;
    SessionStore m_store;
    Delay m_tick { m_scheduler };
    Delay m_happyTask { m_scheduler };
    QDateTime m_happyUntil;
    std::optional<qint64> m_frontPID;
    AskQueue m_asks;
    QNetworkAccessManager m_approvals;
    ConnectorAssistant* m_connectorSide = nullptr;
};
