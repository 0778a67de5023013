#include "Tavio/Shell/AppDelegate.h"

#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Hub/HubClient.h"
#include "Notifications/Welcome.h"
#include "Platform/Idle.h"
#include "Platform/LoginItem.h"
#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Codes/MacCodes.h"
#include "Tavio/Launch/BrowserBookmarks.h"
#include "Tavio/Launch/ClipboardHistory.h"
#include "Tavio/Launch/WindowKeys.h"
#include "Tavio/Notch/DayModel.h"
#include "Tavio/Notch/Sounds.h"
#include "Tavio/Onboarding/OnboardingController.h"
#include "Tavio/Settings/SettingsController.h"
#include "Tavio/Shell/NotchController.h"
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
                .defaults = Defaults::shared(),
                .clock = Clock::system(),
                .hubConnected = [] { return HubClient::shared().isConnected(); },
                .settings = m_windows.settings,
                .assistant = [] { return SettingsController::shared().context().assistant; },
                .usage = [this] { return m_controller ? &m_controller->usage() : nullptr; },
                .display = &m_backends.display() });
        m_windows.onboarding = m_onboarding.get();
    }
    connect(qApp, &QCoreApplication::aboutToQuit, this, &AppDelegate::willTerminate);
}

AppDelegate::~AppDelegate()
{
    willTerminate();
}

void AppDelegate::finishLaunching()
{
    if (m_controller)
        return;
    // The process-wide services, each made once on the backends it stands on.
    HubClient::shared().setSecretStore(m_backends.secrets());
    Sounds::makeShared(m_backends.soundPlayer());
    ScriptRunner::makeShared(m_backends.pasteboard());
    ZaroClock::makeShared(m_backends.idle(), m_backends.workspace());
    ClipboardHistory::makeShared(m_backends.pasteboard(), m_backends.workspace());
    WindowKeys::makeShared(m_backends.hotKeys(), m_backends.windows(), m_backends.workspace());
    BrowserBookmarks::makeShared(m_backends.workspace());
    MacCodes::makeShared(m_backends.ownerAuth(), m_backends.secrets(), m_backends.pasteboard(),
        m_backends.screenGrabber());
    DayModel::makeShared(m_backends.calendar());

    // 1. The starter quick links, the first time.
    PersonSetup::seedLinksIfNew(m_backends.workspace());
    // 2. The notch controller, and with it the assistant, the panel, the shortcuts, the sources.
    m_controller = std::make_unique<NotchController>(m_backends, m_windows);
    connect(m_controller.get(), &NotchController::quitRequested, this, &AppDelegate::requestQuit);
    // 3. The person's setup from the hub, after launch.
    if (HubClient::shared().isConnected())
        PersonSetup::refresh();
    // 4. The links that came early, oldest first.
    const QList<QUrl> early = std::exchange(m_pendingURLs, {});
    for (const QUrl& url : early)
        m_controller->handle(url);
    // 5. The first-run window, until the first run is done.
    Defaults& defaults = Defaults::shared();
    if (!defaults.boolean(u"onboarding.done"_s).value_or(false) && m_windows.onboarding)
        m_windows.onboarding->show();
    // 6. The moment of the first launch, written once.
    if (!defaults.contains(Welcome::sinceKey))
        defaults.set(Welcome::sinceKey,
            static_cast<double>(Clock::system().now().toMSecsSinceEpoch()) / 1000.0);
    // 7. The idle installer asks before it restarts the application.
    Idle& idle = m_backends.idle();
    AutoInstaller& installer
        = VunKitApp::makeAutoInstaller([&idle] { return idle.secondsSinceLastInput(); });
    QPointer<AppDelegate> self(this);
    installer.setCanRestartNow([self] { return !self || self->canRestartNow(); });
    // 8–9. No update framework on this system; what is new since the last version shows.
    WhatsNewWindow::showIfUpdated(u"Tavio"_s);
    // 10. Start at login, only as installed.
    registerLoginItem();
}

void AppDelegate::registerLoginItem()
{
    if (!AppBundle::isInstalled())
        return;
    if (Defaults::shared().boolean(u"login.optOut"_s).value_or(false))
        return;
    if (LoginItem::isEnabled(QCoreApplication::applicationFilePath()))
        return;
    QString error;
    if (!LoginItem::enable(QCoreApplication::applicationFilePath(), &error))
        qWarning().noquote() << u"Tavio: launch at login unavailable: %1"_s.arg(error);
}

void AppDelegate::open(const QList<QUrl>& urls)
{
    if (!m_controller) {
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
    for (const ScriptRunner::RunPtr& run : ScriptRunner::shared().running())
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
        ScriptRunner::shared().stopAll();
}
