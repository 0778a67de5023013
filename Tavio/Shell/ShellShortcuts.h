#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class Defaults;
class HotKey;
class HotKeys;
class Informer;
class InternalNotifications;
class ShortcutStatus;

// What the three global shortcuts do. Each runs on the GUI thread once the key handler has
// returned; any may be empty.
struct ShortcutActions {
    std::function<void()> launcher;
    std::function<void()> voicePress;
    std::function<void()> voiceRelease;
    std::function<void()> clipboard;
};

// The launcher, push-to-talk and clipboard shortcuts, read from the settings and registered as
// hot keys. Refusals are logged, published in the shortcut status, and told once at start; the
// shortcut recorder's notifications make the keys stand down and come back.
class ShellShortcuts : public QObject {
    Q_OBJECT
public:
    // The hot keys, the settings, the notifications, the status and the informer must outlive
    // this object (the informer may go first: nothing is told then).
    ShellShortcuts(HotKeys& keys, Defaults& defaults, InternalNotifications& notifications,
        ShortcutStatus& status, Informer& informer, ShortcutActions actions,
        QObject* parent = nullptr);
    ~ShellShortcuts() override;

    // Lets go of the three keys, then registers each slot's current shortcut, publishes the
    // refused slots, and when announce is set tells the user which were refused.
    void registerShortcuts(bool announce);
    // Lets go of the three keys until the next registration; the published refusals stay.
    void suspend();

private:
    HotKeys& m_keys;
    Defaults& m_defaults;
    ShortcutStatus& m_status;
    // The keys last logged as refused.
    QStringList m_toldRefused;
    QPointer<Informer> m_informer;
    ShortcutActions m_actions;
    std::unique_ptr<HotKey> m_launcherKey;
    std::unique_ptr<HotKey> m_voiceKey;
    std::unique_ptr<HotKey> m_clipKey;
};
