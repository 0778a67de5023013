#pragma once

#include "Assistant/Shortcut.h"
#include "Launch/WindowAction.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class Defaults;
class HotKey;
class HotKeys;
class Informer;
class Windows;
class Workspace;

// The sixteen global keys that place the front application's window, held as hot keys for the
// life of the process. The ids are 10 to 25, apart from the shell's three shortcuts. One for the
// process, on the GUI thread.
class WindowKeys {
public:
    struct Row {
        WindowAction placement;
        // The stored key code, translated by the hot-key backend.
        quint32 keyCode;
        QString label;
    };

    // The first row's hot-key id; each next row takes the next one.
    static constexpr quint32 firstID = 10;
    // Ctrl+Alt for every row, Ctrl+Alt+Super for the next screen.
    static constexpr quint32 modifiers = Shortcut::control | Shortcut::option;
    static constexpr quint32 nextScreenModifiers = modifiers | Shortcut::cmd;

    // The table of keys, in the order of their ids.
    static const QList<Row>& shortcuts();
    static quint32 modifiersOf(WindowAction placement);
    // The window tools whose presence turns the keys off unless the setting says otherwise, from
    // application id to name. None is known on this system.
    static const QMap<QString, QString>& conflicting();

    // The backends and the settings must outlive this object. Registers nothing until apply().
    WindowKeys(HotKeys& keys, Windows& windows, Workspace& workspace, Defaults& defaults);
    ~WindowKeys();
    WindowKeys(const WindowKeys&) = delete;
    WindowKeys& operator=(const WindowKeys&) = delete;

    // "windows.keys" when it holds a boolean; otherwise on, unless a conflicting tool runs.
    bool enabled() const;
    // Lets go of every key, then registers all of them again when enabled. Each key is
    // registered once however often this is called.
    void apply();
    // The labels of the keys another program holds, in table order, as of the last apply().
    // Nothing where no key can be registered at all (a Wayland session).
    const QStringList& failed() const { return m_failed; }
    // Told when a placement cannot be done; held weakly.
    void setAssistant(Informer* assistant);

private:
    void press(WindowAction placement);

    HotKeys& m_hotKeys;
    Windows& m_windows;
    Workspace& m_workspace;
    Defaults& m_defaults;
    std::vector<std::unique_ptr<HotKey>> m_keys;
    QStringList m_failed;
    // The keys last logged as refused.
    QStringList m_toldFailed;
    QPointer<Informer> m_assistant;
    // What the placements in progress report to: they go with it.
    QObject m_context;
};
