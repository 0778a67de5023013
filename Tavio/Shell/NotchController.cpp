/*
 * Wires the assistant, voice, launcher, menus and message sources into one running shell around
 * the notch panel. Construction ends with the panel on screen; start() adds the rest, and needs
 * what the constructor made. Control then comes in through callbacks: face taps, global shortcuts,
 * menu rows and application links end in toggleLauncher(), handle() or a signal. Callbacks that
 * may fire late hold a QPointer to the controller and do nothing once it is gone. Message sources
 * are attached to the assistant's connections when made and detached before they are destroyed.
 */
#include "Tavio/Shell/NotchController.h"

#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Base/InternalNotifications.h"
#include "Base/SecretStore.h"
#include "Hub/HubClient.h"
#include "Launch/RecentRefs.h"
#include "Platform/ReduceMotion.h"
#include "Platform/Workspace.h"
#include "Runner/RunnerClient.h"
#include "Sources/GoogleChatSource.h"
#include "Sources/NtfySource.h"
#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Assistant/Sounds.h"
#include "Tavio/Codes/MacCodes.h"
#include "Tavio/Connector/Connector.h"
#include "Tavio/Hub/PairingFlow.h"
#include "Tavio/Launch/ClipboardHistory.h"
#include "Tavio/Launch/Pins.h"
#include "Tavio/Launch/WindowKeys.h"
#include "Tavio/Launcher/LauncherController.h"
#include "Tavio/Launcher/LauncherPresenter.h"
#include "Tavio/Launcher/LauncherView.h"
#include "Tavio/Notch/DayModel.h"
#include "Tavio/Notch/ExpandedView.h"
#include "Tavio/Notch/InboxWindowController.h"
#include "Tavio/Notch/ToastController.h"
#include "Tavio/Settings/ShortcutSlot.h"
#include "Tavio/Settings/ShortcutStatus.h"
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
#include <QPointer>
#include <QTimer>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

// Gathers what the assistant stands on. The last fields are set as plain addresses, so the
// microphone, the windows, the runner and the connector have to live as long as the assistant
// does; the controller makes the connector first and declares it earlier for that reason.
AssistantServices assistantServices(const ShellServices& shell, ToolsModel& tools, Voice& voice,
    DailySummaries& summaries, Connector& connector)
{
    Backends& backends = shell.backends;
    AssistantServices services { backends.workspace(), backends.idle(), backends.focusStatus(),
        shell.sounds, backends.secrets(), backends.sessionEnvironment(), shell.hub, shell.defaults,
        shell.clock, shell.notifications, shell.sleeper, &voice, &summaries, &tools };
    services.microphone = &backends.microphone();
    services.windows = &backends.windows();
    services.runner = &shell.runner;
    services.connector = &connector;
    return services;
}

// Needs nothing but the shell's services, because the voice is built before the assistant. The
// link back to the assistant is made afterwards with setAssistant().
VoiceServices voiceServices(const ShellServices& shell)
{
    Backends& backends = shell.backends;
    return { backends.audioCapture(), backends.recognizer(), backends.systemVoice(),
        backends.audioOut(), backends.speechEngine(), shell.defaults, shell.clock,
        Voice::installedSarmenta() };
}

// Called from start(), when the assistant, the voice, the usage recorder and the pins all exist.
// The launcher holds references and addresses to them, which is why it is the last member declared
// and the first destroyed.
LauncherServices launcherServices(const ShellServices& shell, Assistant& assistant, Voice& voice,
    UsageRecorder& usage, Pins& pins)
{
    Backends& backends = shell.backends;
    LauncherServices services { assistant, backends.workspace(), backends.pasteboard(),
        backends.fileSearch(), shell.defaults, shell.clock, shell.hub, shell.clipboard,
        shell.bookmarks, shell.scripts, shell.codes, shell.day, pins };
    services.voice = &voice;
    services.windows = &backends.windows();
    services.usage = &usage;
    services.secrets = &backends.secrets();
    services.localModel = &backends.localModel();
    services.calendar = &backends.calendar();
    services.runner = &shell.runner;
    return services;
}

// Runs its work once on the event loop after the window's first exposure, whose paint comes
// first, or after a while for a window that is never exposed.
class FirstFrame final : public QObject {
public:
    // The window may be null: no filter is installed then, and the work waits for the timer or for
    // a direct call to fire().
    FirstFrame(QWindow* window, QObject* parent, std::function<void()> work)
        : QObject(parent)
        , m_window(window)
        , m_work(std::move(work))
    {
        if (window)
            window->installEventFilter(this);
        // The timer has this object as its context, so it is dropped if the expose event came
        // first and the object was deleted.
        QTimer::singleShot(longestMs, this, &FirstFrame::fire);
    }

    void fire()
    {
        // Two paths lead here, the expose event and the timer, and deleteLater() leaves the object
        // alive for a while. The flag keeps the second path from queueing the work again.
        if (m_fired)
            return;
        m_fired = true;
        if (m_window)
            m_window->removeEventFilter(this);
        // The expose event is seen here before the window handles it, so the work is queued rather
        // than called, and the paint goes first. The parent is the context because this object is
        // about to be deleted; if the parent goes before the event loop gets there, the work is
        // dropped.
        QTimer::singleShot(0, parent(), std::move(m_work));
        deleteLater();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Expose)
            fire();
        // False lets the event go on to the window, which still has to paint from it.
        return false;
    }

private:
    static constexpr int longestMs = 500;
    QPointer<QWindow> m_window;
    std::function<void()> m_work;
    bool m_fired = false;
};

// Whether the keyring holds Google's sign-in. A keyring that is locked or does not answer may
// well hold it: only an absent item means signed out.
bool hasGoogleItem(SecretStore& secrets)
{
    // Three outcomes: an item gives true, an empty optional gives false, and a store failure gives
    // true, so that a locked keyring does not keep the source from being made.
    try {
        return secrets.read(u"tavio"_s, u"google"_s).has_value();
    } catch (const SecretStoreFailure&) {
        return true;
    }
}

} // namespace

// Creation order is a dependency order: each object takes references to ones already made. Moving
// a line up can hand a null pointer's target to a constructor, and the member order in the header
// has to follow any change, since destruction runs it backwards.
NotchController::NotchController(ShellServices services, ShellWindows windows, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_backends(services.backends)
    , m_windows(windows)
{
    Backends& backends = m_backends;
    // The assistant, with what it stands on made first.
    m_tools = std::make_unique<ToolsModel>(m_services.defaults, m_services.clock);
    m_voice = std::make_unique<Voice>(voiceServices(m_services));
    m_summaries = std::make_unique<Summaries>(m_services.clock, m_services.defaults, m_services.hub,
        m_services.runner, backends.calendar(), backends.workspace(), [] { QApplication::beep(); });
    m_connector = std::make_unique<Connector>(backends.secrets(), backends.pasteboard(),
        backends.workspace(), m_services.defaults, m_services.hub, m_services.runner,
        m_services.clock);
    m_assistant = std::make_unique<Assistant>(
        assistantServices(m_services, *m_tools, *m_voice, *m_summaries, *m_connector));
    m_pairing = std::make_unique<PairingFlow>(backends.secrets(), m_services.defaults,
        m_services.notifications, m_services.pairingWindow);
    m_inboxWindow = std::make_unique<InboxWindowController>();
    m_pins = std::make_unique<Pins>(PinnedLinks::standard());
    // The panel, not shown yet.
    m_panel = std::make_unique<NotchPanel>(backends.display());
    // The face tap toggles the launcher.
    QPointer<NotchController> self(this);
    // A tap can come before start() has made the launcher; toggleLauncher() beeps when there is
    // none.
    m_assistant->onFaceTap = [self] {
        if (self)
            self->toggleLauncher();
    };
    // The voice and the scripts speak through the assistant.
    m_voice->setAssistant(m_assistant.get());
    m_services.scripts.setAssistant(m_assistant.get());
    m_shortcutStatus = std::make_unique<ShortcutStatus>();
    m_usage = std::make_unique<UsageRecorder>(
        backends.workspace(), m_services.defaults, m_services.clock, m_services.hub);
    // The notch view goes into the panel, and the panel shows.
    m_sizer = std::make_unique<NotchSizer>(*m_assistant, *m_panel, m_services.scripts);
    m_sizer->install();
}

// The panel is hidden when the sizer found no geometry to install on. No expose event would come
// for it, so a null window is passed instead of its handle.
void NotchController::afterFirstFrame(std::function<void()> work)
{
    auto* waiter = new FirstFrame(
        m_panel->isVisible() ? m_panel->windowHandle() : nullptr, this, std::move(work));
    // Firing by hand saves a hidden panel the 500 ms wait. The work still runs from the event loop
    // and not inside this call, so callers see the same order in both cases.
    if (!m_panel->isVisible())
        waiter->fire();
}

void NotchController::start()
{
    // The launcher doubles as the mark that start() has run; a second call would otherwise replace
    // objects that the menus and shortcuts already point to.
    if (m_launcher)
        return;
    Backends& backends = m_backends;
    QPointer<NotchController> self(this);
    // The clipboard history polls when its setting is on.
    m_services.clipboard.apply();
    // The terminal clock, only with the runner's key and the terminal installed.
    if (m_services.runner.hasKeyFile()
        && Machine::installed(QString::fromLatin1(Zaro::bundleID), backends.workspace()))
        m_services.terminalClock.start();
    // The usage recorder tells the assistant of the week's summary.
    m_usage->setAssistant(m_assistant.get());
    m_usage->start();
    // The launcher's window, before the shortcuts and the menu that open it.
    m_launcher = std::make_unique<LauncherController>(
        launcherServices(m_services, *m_assistant, *m_voice, *m_usage, *m_pins), backends.display(),
        backends.captureTool(),
        [voice = m_voice.get()](LauncherModel& model, QWidget* host) -> QWidget* {
            return new LauncherView(model, *voice, host);
        });
    // Set before the push to talk, the shortcuts and the menu services below, which all read
    // m_windows. A menu filled earlier would be given the value from before the launcher existed.
    m_windows.launcher = m_launcher.get();
    // The global shortcuts; the recorder's notifications reach them by themselves.
    m_pushToTalk = std::make_unique<PushToTalk>(*m_voice, m_windows.launcher);
    // The actions capture the guarded pointer and look members up when a key is pressed, so they
    // follow the current launcher. Push to talk has to exist before registration, because the
    // voice actions use it without a check.
    ShortcutActions actions;
    actions.launcher = [self] {
        if (self)
            self->toggleLauncher();
    };
    // Press and release are separate actions, as the voice key acts for as long as it is held.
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
    m_shortcuts = std::make_unique<ShellShortcuts>(backends.hotKeys(), m_services.defaults,
        m_services.notifications, *m_shortcutStatus, *m_assistant, std::move(actions));
    // Passing true posts the refusals, so a shortcut the desktop would not grant is reported at
    // startup.
    registerShortcuts(true);
    // The window keys, which tell the assistant what they cannot do.
    m_services.windowKeys.setAssistant(m_assistant.get());
    m_services.windowKeys.apply();
    // The agent connector, with the launcher's executor.
    m_connector->attach(&m_launcher->model().executor(), &m_assistant->approvals().connectorSide());
    // The expanded notch's content, which the collapsed notch does not draw.
    m_sizer->setExpandedContent([this](NotchView& view) {
        // The sizer runs this at once for the view it already has, and again for each view it
        // builds when the screens change. It therefore makes a new widget on each call and must
        // keep nothing from the last one. Capturing this is enough, as the controller owns the
        // sizer.
        auto* expanded = new ExpandedView(
            *m_assistant, m_services.defaults, m_services.clock,
            { &m_summaries->morning(), &m_summaries->money(), &m_summaries->dayEnd() },
            [this] { m_inboxWindow->show(*m_assistant, m_services.clock); }, view.expandedSlot());
        // The settings and onboarding windows are read from m_windows when the widget is made,
        // whereas the inbox window is opened later, from the callback above.
        expanded->setDayServices({ .workspace = &m_backends.workspace(),
            .hub = &m_services.hub,
            .codes = &m_services.codes,
            .runner = &m_services.runner,
            .settings = m_windows.settings,
            .onboarding = m_windows.onboarding,
            .day = &m_services.day,
            .pins = m_pins.get(),
            .pasteboard = &m_backends.pasteboard(),
            .usage = m_usage.get() });
        return expanded;
    });
    // The tray item.
    MenuModel::Services menu { .assistant = *m_assistant,
        .clipboard = m_services.clipboard,
        .clock = m_services.clock,
        .workspace = backends.workspace(),
        .windows = m_windows,
        .quit =
            [self] {
                if (self)
                    Q_EMIT self->quitRequested();
            },
        .launcherShortcut
        = [&defaults = m_services.defaults] { return current(ShortcutSlot::launcher, defaults); },
        .activate =
            [self] {
                if (self)
                    self->m_panel->raise();
            } };
    // The notch's right-click menu, on the same services as the tray's.
    m_sizer->setMenu([notch = std::make_shared<NotchMenu>(menu)](
                         QMenu& shown) { MenuBarController::fill(shown, notch->rows()); });
    // The services are moved here, so the notch's menu has to take its own copy first; swapping
    // the two statements would leave that menu with emptied callbacks.
    m_menuBar = std::make_unique<MenuBarController>(std::move(menu));
    // The toast cards' panel, which follows the assistant by itself.
    m_toasts = std::make_unique<ToastController>(
        *m_assistant, backends.display(), m_services.defaults, backends.reduceMotion().isOn());
    // The notification sources.
    SourcesConfig::migrateRenamedNtfy(SourcesConfig::url(), m_services.defaults);
    // Loaded after the migration, so that the configuration read here already has its result.
    const SourcesConfig config = SourcesConfig::load(SourcesConfig::url());
    // An ntfy section without topics counts as no stream at all: there would be nothing to
    // subscribe to.
    if (config.ntfy && !config.ntfy->topics.isEmpty())
        startNtfy(*config.ntfy);
    // Both conditions are needed: the section in the file and a sign-in that is present or cannot
    // be ruled out. The keyring is not read when the section is missing.
    if (config.googleChat && hasGoogleItem(backends.secrets())) {
        m_googleChat = std::make_unique<GoogleChatSource>(*config.googleChat, backends.secrets(),
            m_services.defaults, m_services.clock, m_services.sleeper);
        m_assistant->connections().attach(*m_googleChat);
    }
    // The sources follow their file; the sizer follows the state and the screens.
    connect(&m_services.notifications, &InternalNotifications::tavioSourcesChanged, this,
        &NotchController::reloadSources);
}

// Members are destroyed after this body, in reverse order. Detaching here means the assistant's
// connections let go of both sources while sources and assistant are still whole.
NotchController::~NotchController()
{
    // The sources stop before the assistant that receives from them goes.
    stopNtfy();
    if (m_googleChat)
        m_assistant->connections().detach(*m_googleChat);
}

void NotchController::registerShortcuts(bool announce)
{
    if (m_shortcuts)
        m_shortcuts->registerShortcuts(announce);
}

// A visible launcher is hidden whatever mode it is in. A hidden one is reset to search before it
// is presented, so it does not come up showing what it was last used for.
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
    // The old stream must be detached before m_ntfy is assigned: the assignment destroys it, and
    // the connections would still refer to it.
    stopNtfy();
    m_ntfy = std::make_unique<NtfySource>(
        config, m_backends.secrets(), m_services.defaults, m_services.clock, m_services.sleeper);
    // Attached once m_ntfy owns it, so that stopNtfy() can find and detach the same object.
    m_assistant->connections().attach(*m_ntfy);
}

void NotchController::stopNtfy()
{
    // Makes the call harmless when no stream runs, which startNtfy(), reloadSources() and the
    // destructor rely on.
    if (!m_ntfy)
        return;
    // Detach first, then destroy; the reference passed here is dead after the reset.
    m_assistant->connections().detach(*m_ntfy);
    m_ntfy.reset();
}

// Runs when the sources file is announced as changed, and rebuilds the stream without comparing
// settings. A section listing one topic restarts it; the same section with an empty list, or no
// section, stops it. The Google Chat source is left as start() made it.
void NotchController::reloadSources()
{
    const SourcesConfig config = SourcesConfig::load(SourcesConfig::url());
    if (config.ntfy && !config.ntfy->topics.isEmpty())
        startNtfy(*config.ntfy);
    else
        stopNtfy();
    m_assistant->connections().refreshConnections();
}

// A family reference is tried first, on the whole link; only then is the host looked at. A link
// with another host is ignored without a beep.
void NotchController::handle(const QUrl& url)
{
    if (const std::optional<VunRef> ref = VunLink::ref(url)) {
        const QUrl link = VunLink::url(*ref);
        // The link opened and recorded is the one rebuilt from the parsed reference, not the text
        // received. It joins the recent ones only if the workspace opened it, so a failed link is
        // not offered again.
        if (m_backends.workspace().open(link))
            RecentRefs::standard().record(link, std::nullopt, m_services.clock.now());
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
        // Pairing answers through a callback, by which time the controller may be gone, hence the
        // guard. The new settings go straight into a fresh stream, without rereading the sources
        // file here.
        m_pairing->run(url.toString(), m_assistant.get(), [self](const NtfyConfig& config) {
            if (self) {
                self->startNtfy(config);
                self->m_assistant->connections().refreshConnections();
            }
            // The person's setup is refreshed through the hub, so this is skipped while it is not
            // connected.
            if (self && self->m_services.hub.isConnected())
                PersonSetup::refresh(self->m_services.hub, self->m_services.defaults,
                    self->m_services.notifications);
        });
    }
}
