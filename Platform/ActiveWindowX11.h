#pragma once

#include "Platform/XcbDisplay.h"

#include <QString>

#include <functional>
#include <optional>

// What a top-level window says about the application that owns it.
struct WindowClass {
    QString instance; // WM_CLASS, first string
    QString className; // WM_CLASS, second string
    QString gtkApplicationID; // _GTK_APPLICATION_ID; empty when not set
    quint32 pid = 0; // _NET_WM_PID; 0 when not set

    bool operator==(const WindowClass&) const = default;
};

// The focused window from the window manager's EWMH _NET_ACTIVE_WINDOW, on the process's own
// connection to $DISPLAY so that it works whatever Qt's platform is. Without an X server, a
// window manager that keeps the property, or a focused window, it tells nothing.
class ActiveWindowX11 {
public:
    // The display must outlive this reader.
    explicit ActiveWindowX11(XcbDisplay& display)
        : m_display(display)
    {
    }
    ~ActiveWindowX11();
    ActiveWindowX11(const ActiveWindowX11&) = delete;
    ActiveWindowX11& operator=(const ActiveWindowX11&) = delete;

    std::optional<WindowClass> windowClass();
    // Calls onChange, from the event loop, each time another window takes the focus: the root
    // window's _NET_ACTIVE_WINDOW changed to another window than the last one focused, or to
    // its id now held by a window of another class (no window in between does not count). Without a
    // display, never; after the display was made again, from the next read on. At most one watcher.
    void watch(std::function<void()> onChange);

private:
    bool connect();
    // The focused window's id; nothing when the window manager does not say.
    std::optional<unsigned> activeWindow();
    // What that window says of its application; nothing when it says nothing.
    std::optional<WindowClass> classOf(unsigned window);
    void selectRootChanges();
    void onEvent(const xcb_generic_event_t& event);

    XcbDisplay& m_display;
    // The connection the atoms below were looked up on; 0 before the first.
    unsigned m_atomsGeneration = 0;
    unsigned m_activeAtom = 0;
    unsigned m_gtkAtom = 0;
    unsigned m_utf8Atom = 0;
    unsigned m_pidAtom = 0;
    // The watcher, its handler on the display, and the last window it saw focused with what
    // that window said of its application.
    std::function<void()> m_onChange;
    int m_handler = 0;
    unsigned m_lastActive = 0;
    std::optional<WindowClass> m_lastClass;
};
