#pragma once

#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Base/InternalNotifications.h"
#include "Hub/HubClient.h"
#include "Runner/RunnerClient.h"
#include "Sources/Sleeper.h"
#include "Tavio/Hub/PairingWindow.h"
#include "Tavio/Shell/Backends.h"
#include "Tavio/Shell/ShellWindows.h"

#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>

class AutoInstaller;
class BrowserBookmarks;
class ClipboardHistory;
class DayModel;
class MacCodes;
class NotchController;
class OnboardingController;
class OnboardingOpener;
class ScriptRunner;
class Sounds;
class WindowKeys;
class ZaroClock;

// The application's delegate, kept for the life of the process: the one owner of the desktop's
// backends and of the process-wide services, which it hands down by reference. It builds the
// notch controller at launch around the start-up steps, keeps the links that arrive before it
// and routes the others, decides whether a quit may go ahead now, and runs the last steps before
// the process ends. GUI thread only.
class AppDelegate final : public QObject {
    Q_OBJECT
public:
    // How long the agents refused at quit have to receive their refusal.
    static constexpr int refusedQuitMs = 500;

    explicit AppDelegate(ShellWindows windows = {}, QObject* parent = nullptr);
    ~AppDelegate() override;

    Clock& clock() { return m_clock; }
    Defaults& defaults() { return m_defaults; }
    InternalNotifications& notifications() { return m_notifications; }
    Backends& backends() { return m_backends; }
    HubClient& hub() { return m_hub; }
    PairingWindow& pairingWindow() { return m_pairingWindow; }
    // Absent until launch.
    Sounds* sounds() const { return m_sounds.get(); }
    ClipboardHistory* clipboard() const { return m_clipboard.get(); }
    WindowKeys* windowKeys() const { return m_windowKeys.get(); }
    // Absent until launch has finished.
    NotchController* controller() const { return m_controller.get(); }
    // Whether the steps after the notch's first frame have run: the links that came early are
    // routed, the sources and the shortcuts are on.
    bool started() const { return m_started; }
    // The first-run window's opener: the one handed in, else the delegate's own controller.
    OnboardingOpener* onboarding() const { return m_windows.onboarding; }

    // The launch sequence; once, on the event loop.
    void finishLaunching();
    // Links of the application's scheme: kept until launch has finished, then routed in order.
    void open(const QList<QUrl>& urls);
    // A quit request (the menu, a signal, the session's end): at once, or shortly after the
    // agents still waiting were refused. Quitting a second time while waiting changes nothing.
    void requestQuit();
    // Whether an update may restart the application now.
    bool canRestartNow() const;
    // Ends the event loop; a field so that tests can watch it.
    std::function<void()> quit = [] { QCoreApplication::quit(); };

private:
    // The last steps, when the event loop is about to end.
    void willTerminate();
    void finishStarting();
    void registerLoginItem();

    // In creation order, destroyed in reverse.

    // The time, the user's defaults, the internal notifications and the retry timer: first, so
    // that they outlive everything made on them.
    SystemClock m_clock;
    Defaults m_defaults { Defaults::defaultPath() };
    InternalNotifications m_notifications;
    TimerSleeper m_sleeper;
    // The desktop's backends, which everything below stands on.
    Backends m_backends { m_defaults, m_clock };
    // The work hub's one client, on the session's keyring from the start, and the window in
    // which the first-run window's and the settings' connect actions expect their link.
    HubClient m_hub { m_backends.secrets(), m_clock };
    PairingWindow m_pairingWindow { m_clock };
    // The agent runner's one client, at its own address and key file; outlives its callers.
    RunnerClient m_runner { RunnerClient::defaultBaseURL(), RunnerClient::defaultKeyPath() };
    // Made at construction unless the shell hands its own in; it outlives the notch controller.
    std::unique_ptr<OnboardingController> m_onboarding;
    ShellWindows m_windows;
    // The process-wide services, made at launch on the backends they stand on: the alert
    // sounds, the scripts, the terminal clock, the clipboard's history, the window keys, the
    // browsers' bookmarks, the login codes and the day.
    std::unique_ptr<Sounds> m_sounds;
    std::unique_ptr<ScriptRunner> m_scripts;
    std::unique_ptr<ZaroClock> m_terminalClock;
    std::unique_ptr<ClipboardHistory> m_clipboard;
    std::unique_ptr<WindowKeys> m_windowKeys;
    std::unique_ptr<BrowserBookmarks> m_bookmarks;
    std::unique_ptr<MacCodes> m_codes;
    std::unique_ptr<DayModel> m_day;
    // The notch controller, and with it the assistant and what stands on it.
    std::unique_ptr<NotchController> m_controller;
    // The idle installer, which asks the delegate before a restart.
    std::unique_ptr<AutoInstaller> m_installer;
    QList<QUrl> m_pendingURLs;
    bool m_started = false;
    bool m_quitting = false;
    bool m_terminated = false;
};
