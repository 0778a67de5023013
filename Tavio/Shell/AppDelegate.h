#pragma once

#include "Runner/RunnerClient.h"
#include "Tavio/Shell/Backends.h"
#include "Tavio/Shell/ShellWindows.h"

#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>

class NotchController;
class OnboardingController;
class OnboardingOpener;

// The application's delegate, kept for the life of the process: the one owner of the desktop's
// backends, it builds the notch controller at launch around the start-up steps, keeps the links
// that arrive before it and routes the others, decides whether a quit may go ahead now, and
// runs the last steps before the process ends. GUI thread only.
class AppDelegate final : public QObject {
    Q_OBJECT
public:
    // How long the agents refused at quit have to receive their refusal.
    static constexpr int refusedQuitMs = 500;

    explicit AppDelegate(ShellWindows windows = {}, QObject* parent = nullptr);
    ~AppDelegate() override;

    Backends& backends() { return m_backends; }
    // Absent until launch has finished.
    NotchController* controller() const { return m_controller.get(); }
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
    void registerLoginItem();

    // First, so that it outlives everything made on its backends.
    Backends m_backends;
    // The agent runner's one client, at its own address and key file; outlives its callers.
    RunnerClient m_runner { RunnerClient::defaultBaseURL(), RunnerClient::defaultKeyPath() };
    // Made at construction unless the shell hands its own in; it outlives the notch controller.
    std::unique_ptr<OnboardingController> m_onboarding;
    ShellWindows m_windows;
    std::unique_ptr<NotchController> m_controller;
    QList<QUrl> m_pendingURLs;
    bool m_quitting = false;
    bool m_terminated = false;
};
