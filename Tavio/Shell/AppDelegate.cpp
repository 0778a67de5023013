#include "Tavio/Shell/AppDelegate.h"

#include "Notifications/Welcome.h"
#include "Platform/Idle.h"
#include "Platform/LoginItem.h"
#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Assistant/Sounds.h"
#include "Tavio/Codes/MacCodes.h"
#include "Tavio/Launch/BrowserBookmarks.h"
#include "Tavio/Launch/ClipboardHistory.h"
#include "Tavio/Launch/WindowKeys.h"
#include "Tavio/Notch/DayModel.h"
#include "Tavio/Onboarding/OnboardingController.h"
#include "Tavio/Shell/NotchController.h"
#include "Tavio/Shell/ShellServices.h"
#include "Tavio/Time/ZaroClock.h"
#include "Tavio/Tools/PersonSetup.h"
#include "Tavio/Tools/ScriptRunner.h"
#include "VunKit/Views/AppBundle.h"
#include "VunKit/Views/VunKitApp.h"
#include "VunKit/Views/WhatsNewWindow.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

AppDelegate::AppDelegate(ShellWindows windows, QObject* parent)
    : QObject(parent)
    , m_windows(windows)
{
    // The first-run window's controller exists from launch on, so that it hears every pairing.
    if (!m_windows.onboarding) {
        m_onboarding = std::make_unique<OnboardingController>(
            OnboardingServices { .focus = m_backends.focusStatus(),
                .workspace = m_backends.workspace(),
                .defaults = m_defaults,
                .clock = m_clock,
                .notifications = m_notifications,
                .pairingWindow = m_pairingWindow,
                .hubConnected = [this] { return m_hub.isConnected(); },
                .settings = m_windows.settings,
                .assistant = [this] { return m_controller ? &m_controller->assistant() : nullptr; },
                .usage = [this] { return m_controller ? &m_controller->usage() : nullptr; },
                .display = &m_backends.display() });
        m_windows.onboarding = m_onboarding.get();
    }
    connect(qApp, &QCoreApplication::aboutToQuit, this, &AppDelegate::willTerminate);
}

AppDelegate::~AppDelegate()
{
    willTerminate();
    // The scripts still running outlive the delegate: told to stop at quit, they end on their
    // own, with the process or after it, and the runner that watches them stays until then.
    [[maybe_unused]] ScriptRunner* running = m_scripts.release();
}

void AppDelegate::finishLaunching()
{
    if (m_controller)
        return;
    // The process-wide services, each made once on the backends it stands on.
    m_sounds = std::make_unique<Sounds>(m_backends.soundPlayer(), m_defaults);
    m_scripts = std::make_unique<ScriptRunner>(m_backends.pasteboard(), m_clock);
    m_terminalClock = std::make_unique<ZaroClock>(
        m_backends.idle(), m_backends.workspace(), m_defaults, m_clock, m_runner);
    m_clipboard = std::make_unique<ClipboardHistory>(
        m_backends.pasteboard(), m_backends.workspace(), m_defaults, m_clock);
    m_windowKeys = std::make_unique<WindowKeys>(
        m_backends.hotKeys(), m_backends.windows(), m_backends.workspace(), m_defaults);
    m_bookmarks = std::make_unique<BrowserBookmarks>(m_backends.workspace());
    m_codes = std::make_unique<MacCodes>(m_backends.ownerAuth(), m_backends.secrets(),
        m_backends.pasteboard(), m_backends.screenGrabber(), m_defaults, m_clock);
    m_day = std::make_unique<DayModel>(m_hub, m_backends.calendar(), m_defaults, m_clock);

    // The notch controller, and with it the assistant and the panel, which shows; the rest
    // follows its first frame.
    m_controller = std::make_unique<NotchController>(
        ShellServices { m_backends, m_clock, m_defaults, m_notifications, m_sleeper, m_hub,
            m_runner, m_pairingWindow, *m_sounds, *m_scripts, *m_terminalClock, *m_clipboard,
            *m_windowKeys, *m_bookmarks, *m_codes, *m_day },
        m_windows);
    connect(m_controller.get(), &NotchController::quitRequested, this, &AppDelegate::requestQuit);
    QPointer<AppDelegate> self(this);
    m_controller->afterFirstFrame([self] {
        if (self)
            self->finishStarting();
    });
}

void AppDelegate::finishStarting()
{
    if (m_started)
        return;
    // The starter quick links, the first time.
    PersonSetup::seedLinksIfNew(m_backends.workspace(), m_defaults, LinkStore::standard());
    // The launcher, the shortcuts, the menus, the toasts and the sources.
    m_controller->start();
    m_started = true;
    // The person's setup from the hub, after launch.
    if (m_hub.isConnected())
        PersonSetup::refresh(m_hub, m_defaults, m_notifications);
    // The links that came early, oldest first.
    const QList<QUrl> early = std::exchange(m_pendingURLs, {});
    for (const QUrl& url : early)
        m_controller->handle(url);
    // The first-run window, until the first run is done.
    if (!m_defaults.boolean(u"onboarding.done"_s).value_or(false) && m_windows.onboarding)
        m_windows.onboarding->show();
    // The moment of the first launch, written once.
    if (!m_defaults.contains(Welcome::sinceKey))
        m_defaults.set(
            Welcome::sinceKey, static_cast<double>(m_clock.now().toMSecsSinceEpoch()) / 1000.0);
    // The idle installer asks before it restarts the application.
    Idle& idle = m_backends.idle();
    m_installer = VunKitApp::makeAutoInstaller(
        m_defaults, [&idle] { return idle.secondsSinceLastInput(); });
    QPointer<AppDelegate> self(this);
    m_installer->setCanRestartNow([self] { return !self || self->canRestartNow(); });
    // What is new since the last version, shown once after an update.
    WhatsNewWindow::showIfUpdated(u"Tavio"_s, m_defaults);
    // Start at login, only as installed.
    registerLoginItem();
}

void AppDelegate::registerLoginItem()
{
    if (!AppBundle::isInstalled())
        return;
    if (m_defaults.boolean(u"login.optOut"_s).value_or(false))
        return;
    if (LoginItem::isEnabled(QCoreApplication::applicationFilePath()))
        return;
    QString error;
    if (!LoginItem::enable(QCoreApplication::applicationFilePath(), &error))
        qWarning().noquote() << u"Tavio: launch at login unavailable: %1"_s.arg(error);
}

void AppDelegate::open(const QList<QUrl>& urls)
{
    if (!m_started) {
        m_pendingURLs.append(urls);
        return;
    }
    for (const QUrl& url : urls)
        m_controller->handle(url);
}

bool AppDelegate::canRestartNow() const
{
    if (!m_controller)
        return true;
    Assistant& assistant = m_controller->assistant();
    if (assistant.timer().tracker().session())
        return false;
    if (assistant.approvals().asks().count() > 0)
        return false;
    for (const ScriptRunner::RunPtr& run : m_scripts->running())
        if (!run->finished())
            return false;
    return true;
}

void AppDelegate::requestQuit()
{
    if (m_quitting)
        return;
    if (m_controller && m_controller->assistant().approvals().asks().count() > 0) {
        m_quitting = true;
        // Each waiting agent call receives its refusal before the process ends.
        m_controller->assistant().approvals().refuseAllMCP();
        QTimer::singleShot(refusedQuitMs, this, [this] { quit(); });
        return;
    }
    m_quitting = true;
    quit();
}

void AppDelegate::willTerminate()
{
    if (m_terminated)
        return;
    m_terminated = true;
    if (m_controller)
        m_controller->assistant().prepareForQuit();
    if (m_controller)
        m_scripts->stopAll();
}
