#pragma once

#include "Platform/Windows.h"
#include "Platform/XcbDisplay.h"

#include <QByteArray>

// The windows through the window manager's EWMH properties: _NET_ACTIVE_WINDOW with its
// _NET_WM_PID, the title in _NET_WM_NAME (else WM_NAME), activation by the _NET_ACTIVE_WINDOW
// request of a pager, the outer frame from the window's geometry and _NET_FRAME_EXTENTS, and
// moves by _NET_WM_STATE and _NET_MOVERESIZE_WINDOW. On the process's own X connection, so that
// it works whatever Qt's platform is; nothing in a Wayland session. The screens are Qt's.
class WindowsX11 final : public Windows {
public:
    // The display must outlive this object.
    explicit WindowsX11(XcbDisplay& display)
        : m_display(display)
    {
    }

    bool available() override;
    std::optional<FocusedWindow> focused() override;
    bool activate(quint32 id) override;
    std::optional<QRect> frame(quint32 id) override;
    bool maximized(quint32 id) override;
    bool unmaximize(quint32 id) override;
    bool setFrame(quint32 id, const QRect& frame) override;
    QList<ScreenArea> screens() override;

private:
    struct Extents {
        int left = 0;
        int right = 0;
        int top = 0;
        int bottom = 0;
    };

    bool connect();
    // What the window manager's decorations add around the window; none when it does not say.
    Extents extents(quint32 id);
    // A client message to the root window, as a pager sends it.
    bool sendToRoot(quint32 id, unsigned type, const quint32 (&data)[5]);

    XcbDisplay& m_display;
    unsigned m_atomsGeneration = 0;
    unsigned m_activeAtom = 0;
    unsigned m_nameAtom = 0;
    unsigned m_utf8Atom = 0;
    unsigned m_pidAtom = 0;
    unsigned m_extentsAtom = 0;
    unsigned m_stateAtom = 0;
    unsigned m_maximizedVertAtom = 0;
    unsigned m_maximizedHorzAtom = 0;
    unsigned m_moveResizeAtom = 0;
};
