#pragma once

#include "Assistant/Mood.h"
#include "Base/Scheduler.h"
#include "Sources/GoogleChatSource.h"
#include "Tavio/Assistant/Approvals.h"
#include "Tavio/Assistant/Availability.h"
#include "Tavio/Assistant/Connections.h"
#include "Tavio/Assistant/Notices.h"
#include "Tavio/Assistant/Reminders.h"
#include "Tavio/Assistant/WorkTimer.h"
#include "Tavio/Support/Informer.h"
#include "Tavio/Support/NotificationIntake.h"

#include <QFuture>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class AssistantVoice;
class Clock;
class Connector;
class DailySummaries;
class Defaults;
class FocusStatus;
class HubClient;
class Idle;
class InternalNotifications;
class Microphone;
class RunnerClient;
class SecretStore;
class SessionEnvironment;
class Sleeper;
class TimeLogs;
class Sounds;
class ToolsModel;
class Windows;
class Workspace;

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
    // Where the sources' and themes' files are said to have changed.
    InternalNotifications& notifications;
    // Where the Google Chat source made after a sign-in waits between its attempts.
    Sleeper& sleeper;
    AssistantVoice* voice = nullptr;
    DailySummaries* summaries = nullptr;
    ToolsModel* tools = nullptr;
    // The microphone's use, sampled every 3 seconds; absent: no call is ever detected.
    Microphone* microphone = nullptr;
    // The front window's title for the work timer; absent: sessions carry no titles.
    Windows* windows = nullptr;
    // The agent runner: where the time logs of stopped sessions go and the runner's approvals
    // are answered; absent: no log is sent, and an approval says the key is missing.
    RunnerClient* runner = nullptr;
    // Where the answers to agents' asks save their grants; absent: none are saved.
    Connector* connector = nullptr;
    // Google's addresses, and the browser that a sign-in opens (the workspace's default
    // handler when empty).
    GoogleChatSource::Endpoints google = GoogleChatSource::Endpoints::google();
    GoogleChatSource::Opener browser = {};
};

// The one state object of the application, on the GUI thread: every notification, timer tick
// and user action of the core passes through it or one of its parts, and the notch, the menu,
// the toast cards and the launcher follow their published fields, each with its own signal,
// emitted only on a change. The assistant makes its parts, links them to one another, and keeps
// what the whole notch reads: the face, the notch's opening and the line of the last failure.
class Assistant final : public Informer, public NotificationIntake {
    Q_OBJECT
public:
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
    const std::optional<QString>& saveError() const { return m_saveError; }
    void setSaveError(const std::optional<QString>& error);
    const std::optional<Mood>& preview() const { return m_preview; }
    void setPreview(const std::optional<Mood>& mood);
    const std::optional<Mood>& activity() const { return m_activity; }
    void setActivity(const std::optional<Mood>& mood);
    bool listening() const { return m_listening; }
    void setListening(bool listening);
    bool mouthOpen() const { return m_mouthOpen; }
    void setMouthOpen(bool open);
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
    // The work timer, its sessions, work blocks and time logs.
    WorkTimer& timer() { return m_timer; }
    const WorkTimer& timer() const { return m_timer; }
    // Agents' asks and the runner's approval requests, answered in the notch.
    Approvals& approvals() { return m_approvals; }
    const Approvals& approvals() const { return m_approvals; }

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
    void saveErrorChanged();
    void previewChanged();
    void activityChanged();
    void listeningChanged();
    void mouthOpenChanged();

private:
    void setMood(Mood mood);
    // The notch opens, a pending open or close from the pointer dropped.
    void openNotch();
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
    WorkTimer m_timer;
    // The tools settings applied to the session on a worker at start.
    QFuture<void> m_toolsApplied;
    // Last, so that its waiting agents are refused while every other part still stands.
    Approvals m_approvals;
};
