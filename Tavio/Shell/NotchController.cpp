#include "Tavio/Shell/NotchController.h"

#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Base/InternalNotifications.h"
#include "Base/SecretStore.h"
#include "Hub/HubClient.h"
#include "Launch/RecentRefs.h"
#include "Notifications/ZulkApproval.h"
#include "Platform/ReduceMotion.h"
#include "Platform/Workspace.h"
#include "Sources/GoogleChatSource.h"
#include "Sources/NtfySource.h"
#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Codes/MacCodes.h"
#include "Tavio/Connector/Connector.h"
#include "Tavio/Hub/PairingFlow.h"
#include "Tavio/Launch/ClipboardHistory.h"
#include "Tavio/Launch/WindowKeys.h"
#include "Tavio/Launcher/LauncherController.h"
#include "Tavio/Launcher/LauncherPresenter.h"
#include "Tavio/Launcher/LauncherView.h"
#include "Tavio/Notch/DayModel.h"
#include "Tavio/Notch/ExpandedView.h"
#include "Tavio/Notch/InboxWindowController.h"
#include "Tavio/Notch/Pins.h"
#include "Tavio/Notch/Sounds.h"
#include "Tavio/Notch/ToastController.h"
#include "Tavio/Settings/ShortcutSlot.h"
#include "Tavio/Shell/Backends.h"
#include "Tavio/Shell/MenuBarController.h"
#include "Tavio/Shell/NotchMenu.h"
#include "Tavio/Shell/NotchPanel.h"
#include "Tavio/Shell/NotchSizer.h"
#include "Tavio/Shell/PushToTalk.h"
#include "Tavio/Shell/ShellShortcuts.h"
#include "Tavio/Summaries/Summaries.h"
#include "Tavio/Time/ZaroClock.h"
#include "Tavio/Tools/Machine.h"
#include "Tavio/Tools/PersonSetup.h"
#include "Tavio/Tools/ScriptRunner.h"
#include "Tavio/Tools/ToolsModel.h"
#include "Tavio/Tools/UsageRecorder.h"
#include "Tavio/Voice/Voice.h"
#include "Time/Zaro.h"
#include "VunKit/VunLink.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

AssistantServices assistantServices(
    Backends& backends, Voice& voice, DailySummaries& summaries, Connector& connector)
{
    AssistantServices services { backends.workspace(), backends.idle(), backends.focusStatus(),
        Sounds::shared(), backends.secrets(), backends.sessionEnvironment(), HubClient::shared(),
        Defaults::shared(), Clock::system(), &voice, &summaries, &ToolsModel::shared() };
    services.microphone = &backends.microphone();
    services.windows = &backends.windows();
    services.runner = &ZaroClock::shared();
    services.connector = &connector;
    return services;
}

VoiceServices voiceServices(Backends& backends)
{
    return { backends.audioCapture(), backends.recognizer(), backends.systemVoice(),
        backends.audioOut(), backends.speechEngine(), Defaults::shared(), Clock::system(),
        Voice::installedSarmenta() };
}

LauncherServices launcherServices(Backends& backends, Assistant& assistant, Voice& voice,
    Summaries& summaries, UsageRecorder& usage)
{
    LauncherServices services { assistant, backends.workspace(), backends.pasteboard(),
        backends.fileSearch(), Defaults::shared(), Clock::system() };
    services.voice = &voice;
    services.windows = &backends.windows();
    services.usage = &usage;
    services.secrets = &backends.secrets();
    services.localModel = &backends.localModel();
    services.calendar = &backends.calendar();
    services.runner = &summaries.dayEnd();
    return services;
}

// Whether the keyring holds Google's sign-in. A keyring that is locked or does not answer may
// well hold it: only an absent item means signed out.
bool hasGoogleItem(SecretStore& secrets)
{
    try {
        return secrets.read(u"tavio"_s, u"google"_s).has_value();
    } catch (const SecretStoreFailure&) {
        return true;
    }
}

} // namespace

NotchController::NotchController(Backends& backends, ShellWindows windows, QObject* parent)
    : QObject(parent)
    , m_backends(backends)
    , m_windows(windows)
{
    // 1. The assistant, with what it stands on made first.
    m_voice = std::make_unique<Voice>(voiceServices(backends));
    m_summaries
        = std::make_unique<Summaries>(Clock::system(), Defaults::shared(), HubClient::shared(),
            backends.calendar(), backends.workspace(), [] { QApplication::beep(); });
    m_connector = std::make_unique<Connector>(backends.secrets(), backends.pasteboard(),
        backends.workspace(), Defaults::shared(), HubClient::shared());
    m_assistant = std::make_unique<Assistant>(
        assistantServices(backends, *m_voice, *m_summaries, *m_connector));
    m_pairing
        = std::make_unique<PairingFlow>(backends.secrets(), Clock::system(), Defaults::shared());
    // 2. The panel, not shown yet.
    m_panel = std::make_unique<NotchPanel>(backends.display());
    // 6. The face tap toggles the launcher.
    QPointer<NotchController> self(this);
    m_assistant->onFaceTap = [self] {
        if (self)
            self->toggleLauncher();
    };
    // 7. The voice and the scripts speak through the assistant.
    m_voice->setAssistant(m_assistant.get());
    ScriptRunner::shared().setAssistant(m_assistant.get());
    // 8. The clipboard history polls when its setting is on.
    ClipboardHistory::shared().apply();
    // 9. The terminal clock, only with the runner's key and the terminal installed.
    if (QFileInfo::exists(ZulkApproval::keyPath())
        && Machine::installed(QString::fromLatin1(Zaro::bundleID), backends.workspace()))
        ZaroClock::shared().start();
    // 10. The usage recorder tells the assistant of the week's summary.
    m_usage = std::make_unique<UsageRecorder>(
        backends.workspace(), Defaults::shared(), Clock::system(), HubClient::shared());
    m_usage->setAssistant(m_assistant.get());
    m_usage->start();
    // The launcher's window, before the shortcuts and the menu that open it.
    m_launcher = std::make_unique<LauncherController>(
        launcherServices(backends, *m_assistant, *m_voice, *m_summaries, *m_usage),
        backends.display(), backends.captureTool(),
        [voice = m_voice.get()](LauncherModel& model, QWidget* host) -> QWidget* {
            return new LauncherView(model, *voice, host);
        });
    m_windows.launcher = m_launcher.get();
    // 11–12. The global shortcuts; the recorder's notifications reach them by themselves.
    m_pushToTalk = std::make_unique<PushToTalk>(*m_voice, m_windows.launcher);
    ShortcutActions actions;
    actions.launcher = [self] {
        if (self)
            self->toggleLauncher();
    };
    actions.voicePress = [self] {
        if (self)
            self->m_pushToTalk->press();
    };
    actions.voiceRelease = [self] {
        if (self)
            self->m_pushToTalk->release();
    };
    actions.clipboard = [self] {
        if (!self)
            return;
        if (self->m_windows.launcher)
            self->m_windows.launcher->toggleClipboard();
        else
            QApplication::beep();
    };
    m_shortcuts = std::make_unique<ShellShortcuts>(
        backends.hotKeys(), Defaults::shared(), *m_assistant, std::move(actions));
    registerShortcuts(true);
    // 13. The window keys, which tell the assistant what they cannot do.
    WindowKeys::shared().setAssistant(m_assistant.get());
    WindowKeys::shared().apply();
    // 14. The agent connector, with the launcher's executor.
    m_connector->attach(&m_launcher->model(), &m_assistant->approvals().connectorSide());
    // 15. The notch view goes into the panel, and the panel shows.
    m_sizer = std::make_unique<NotchSizer>(*m_assistant, *m_panel, ScriptRunner::shared());
    m_sizer->setExpandedContent([this](NotchView& view) {
        auto* expanded = new ExpandedView(
            *m_assistant, Defaults::shared(), Clock::system(),
            { &m_summaries->morning(), &m_summaries->money(), &m_summaries->dayEnd() },
            [this] { InboxWindowController::shared().show(*m_assistant, Clock::system()); },
            view.expandedSlot());
        expanded->setDayServices({ .workspace = &m_backends.workspace(),
            .hub = &HubClient::shared(),
            .codes = &MacCodes::shared(),
            .runner = &ZaroClock::shared(),
            .settings = m_windows.settings,
            .onboarding = m_windows.onboarding,
            .day = &DayModel::shared(),
            .pins = &Pins::shared(),
            .pasteboard = &m_backends.pasteboard(),
            .usage = m_usage.get() });
        return expanded;
    });
    m_sizer->install();
    // 16. The tray item.
    MenuModel::Services menu { .assistant = *m_assistant,
        .clipboard = ClipboardHistory::shared(),
        .clock = Clock::system(),
        .workspace = backends.workspace(),
        .windows = m_windows,
        .quit =
            [self] {
                if (self)
                    Q_EMIT self->quitRequested();
            },
        .launcherShortcut = [] { return current(ShortcutSlot::launcher, Defaults::shared()); },
        .activate =
            [self] {
                if (self)
                    self->m_panel->raise();
            } };
    // The notch's right-click menu, on the same services as the tray's.
    m_sizer->setMenu([notch = std::make_shared<NotchMenu>(menu)](
                         QMenu& shown) { MenuBarController::fill(shown, notch->rows()); });
    m_menuBar = std::make_unique<MenuBarController>(std::move(menu));
    // 17. The toast cards' panel, which follows the assistant by itself.
    m_toasts = std::make_unique<ToastController>(
        *m_assistant, backends.display(), Defaults::shared(), backends.reduceMotion().isOn());
    // 18. The notification sources.
    SourcesConfig::migrateRenamedNtfy(SourcesConfig::url(), Defaults::shared());
    const SourcesConfig config = SourcesConfig::load(SourcesConfig::url());
    if (config.ntfy && !config.ntfy->topics.isEmpty())
        startNtfy(*config.ntfy);
    if (config.googleChat && hasGoogleItem(backends.secrets())) {
        m_googleChat = std::make_unique<GoogleChatSource>(*config.googleChat, backends.secrets());
        m_assistant->connections().attach(*m_googleChat);
    }
    // 19. The sources follow their file; the sizer follows the state and the screens.
    connect(&InternalNotifications::shared(), &InternalNotifications::tavioSourcesChanged, this,
        &NotchController::reloadSources);
}

NotchController::~NotchController()
{
    // The sources stop before the assistant that receives from them goes.
    stopNtfy();
    if (m_googleChat)
        m_assistant->connections().detach(*m_googleChat);
}

void NotchController::registerShortcuts(bool announce)
{
    m_shortcuts->registerShortcuts(announce);
}

void NotchController::toggleLauncher()
{
    LauncherPresenter* launcher = m_windows.launcher;
    if (!launcher) {
        QApplication::beep();
        return;
    }
    if (launcher->isVisible()) {
        launcher->hide();
        return;
    }
    launcher->reset(LauncherMode::search);
    launcher->present();
}

void NotchController::startNtfy(const NtfyConfig& config)
{
    stopNtfy();
    m_ntfy = std::make_unique<NtfySource>(config, m_backends.secrets());
    m_assistant->connections().attach(*m_ntfy);
}

void NotchController::stopNtfy()
{
    if (!m_ntfy)
        return;
    m_assistant->connections().detach(*m_ntfy);
    m_ntfy.reset();
}

void NotchController::reloadSources()
{
    const SourcesConfig config = SourcesConfig::load(SourcesConfig::url());
    if (config.ntfy && !config.ntfy->topics.isEmpty())
        startNtfy(*config.ntfy);
    else
        stopNtfy();
    m_assistant->connections().refreshConnections();
}

void NotchController::handle(const QUrl& url)
{
    if (const std::optional<VunRef> ref = VunLink::ref(url)) {
        const QUrl link = VunLink::url(*ref);
        if (m_backends.workspace().open(link))
            RecentRefs::standard().record(link, std::nullopt, Clock::system().now());
        else
            QApplication::beep();
        return;
    }
    const QString host = url.host();
    if (host == u"update"_s) {
        // No update framework on this system: the link only brings the application forward.
        m_panel->raise();
        return;
    }
    if (host == u"pair"_s) {
        QPointer<NotchController> self(this);
        m_pairing->run(url.toString(), m_assistant.get(), [self](const NtfyConfig& config) {
            if (self) {
                self->startNtfy(config);
                self->m_assistant->connections().refreshConnections();
            }
            if (HubClient::shared().isConnected())
                PersonSetup::refresh();
        });
    }
}
