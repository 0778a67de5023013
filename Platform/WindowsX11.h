#pragma once

#include "Platform/Windows.h"
#include "Platform/XcbDisplay.h"

#include <QByteArray>

// The windows through the window manager's EWMH properties: _NET_ACTIVE_WINDOW, the title in
// _NET_WM_NAME (else WM_NAME), and activation by the _NET_ACTIVE_WINDOW request of a pager. On
// the process's own X connection, so that it works whatever Qt's platform is; nothing in a
// Wayland session.
class WindowsX11 final : public Windows {
public:
    // The display must outlive this object.
    explicit WindowsX11(XcbDisplay& display)
        : m_display(display)
    {
    }

    std::optional<FocusedWindow> focused() override;
    bool activate(quint32 id) override;

private:
    bool connect();

    XcbDisplay& m_display;
    unsigned m_atomsGeneration = 0;
    unsigned m_activeAtom = 0;
    unsigned m_nameAtom = 0;
    unsigned m_utf8Atom = 0;
};
