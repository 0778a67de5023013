#pragma once

#include "Platform/XcbDisplay.h"

#include <QString>

#include <optional>

// What a top-level window says about the application that owns it.
struct WindowClass {
    QString instance; // WM_CLASS, first string
    QString className; // WM_CLASS, second string
    QString gtkApplicationID; // _GTK_APPLICATION_ID; empty when not set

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

    std::optional<WindowClass> windowClass();

private:
    bool connect();
    unsigned atom(const char* name);
    // The property's bytes, or nothing when the window lacks it.
    std::optional<QByteArray> property(unsigned window, unsigned property, unsigned type);

    XcbDisplay& m_display;
    // The connection the atoms below were looked up on; 0 before the first.
    unsigned m_atomsGeneration = 0;
    unsigned m_activeAtom = 0;
    unsigned m_gtkAtom = 0;
    unsigned m_utf8Atom = 0;
};
