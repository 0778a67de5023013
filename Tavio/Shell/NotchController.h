#pragma once

#include "Notifications/SourcesConfig.h"
#include "Tavio/Shell/ShellServices.h"
#include "Tavio/Shell/ShellWindows.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>

class Assistant;
class Connector;
class InboxWindowController;
class LauncherController;
class Summaries;
class GoogleChatSource;
class MenuBarController;
class NotchPanel;
class NotchSizer;
class NtfySource;
class PairingFlow;
class Pins;
class UsageRecorder;
class PushToTalk;
class ShellShortcuts;
class ShortcutStatus;
class ToastController;
class ToolsModel;
class Voice;

// The shell around the notch: it builds the application's long-lived objects in a fixed order
// and owns them (the assistant and the panel first, shown at once; the launcher, the shortcuts,
// the menus, the toasts and the sources in start()), keeps the panel's frame in step with the
// assistant and the screens, and starts, restarts and stops the push stream. One for the process,
// on the GUI thread; the backends and services it stands on outlive it.
class NotchController final : public QObject {
    Q_OBJECT
public:
    NotchController(ShellServices services, ShellWindows windows, QObject* parent = nullptr);
    ~NotchController() override;

    ToolsModel& tools() { return *m_tools; }
    Assistant& assistant() { return *m_assistant; }
    UsageRecorder& usage() { return *m_usage; }
    Voice& voice() { return *m_voice; }
    Connector& connector() { return *m_connector; }
    Summaries& summaries() { return *m_summaries; }
    ShortcutStatus& shortcutStatus() { return *m_shortcutStatus; }
    const ShellWindows& windows() const { return m_windows; }

    // Runs the work on the event loop once the panel has drawn its first frame.
    void afterFirstFrame(std::function<void()> work);
    // What the first frame does not need, once: the clipboard's recorder, the usage recorder,
    // the launcher, the shortcuts, the window keys, the connector, the expanded notch, the
    // menus, the toasts and the sources.
    void start();

    // Routes one link of the application's scheme: a family reference, "update" or "pair".
    void handle(const QUrl& url);
    // Replaces the running push stream with one on these settings.
    void startNtfy(const NtfyConfig& config);
    // Reads the three global shortcuts again and registers them; announce posts the refusals.
    void registerShortcuts(bool announce);
    // The launcher shortcut's and the face's toggle.
    void toggleLauncher();

Q_SIGNALS:
    // The menu's "Quitter Tavio": the delegate decides when.
    void quitRequested();

private:
    void reloadSources();
    void stopNtfy();

    ShellServices m_services;
    Backends& m_backends;
    ShellWindows m_windows;

    // In creation order, destroyed in reverse: the assistant's services first, then the
    // assistant, then what stands on it.
    std::unique_ptr<ToolsModel> m_tools;
    std::unique_ptr<Voice> m_voice;
    std::unique_ptr<Summaries> m_summaries;
    std::unique_ptr<Connector> m_connector;
    std::unique_ptr<Assistant> m_assistant;
    std::unique_ptr<PairingFlow> m_pairing;
    // The notifications window, opened from the expanded notch; it goes before the assistant.
    std::unique_ptr<InboxWindowController> m_inboxWindow;
    // The pinned links of the expanded notch and the launcher.
    std::unique_ptr<Pins> m_pins;
    std::unique_ptr<NotchPanel> m_panel;
    std::unique_ptr<PushToTalk> m_pushToTalk;
    // The shortcuts the desktop refused, which the settings' recorders show.
    std::unique_ptr<ShortcutStatus> m_shortcutStatus;
    std::unique_ptr<ShellShortcuts> m_shortcuts;
    std::unique_ptr<NotchSizer> m_sizer;
    std::unique_ptr<MenuBarController> m_menuBar;
    std::unique_ptr<ToastController> m_toasts;
    std::unique_ptr<GoogleChatSource> m_googleChat;
    std::unique_ptr<NtfySource> m_ntfy;
    std::unique_ptr<UsageRecorder> m_usage;
    // The launcher's window, kept for the process; it goes before what its model stands on.
    std::unique_ptr<LauncherController> m_launcher;
};
