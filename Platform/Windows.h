#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

// A top-level window as the window manager knows it.
struct FocusedWindow {
    quint32 id = 0;
    QString title;
    // Its process (_NET_WM_PID); 0 when the window does not say.
    qint64 pid = 0;

    bool operator==(const FocusedWindow&) const = default;
};

// One screen, in the desktop's pixels with the origin at the top left: all of it, and the part
// that windows may take (less the panels and docks).
struct ScreenArea {
    QRect frame;
    QRect visible;

    bool operator==(const ScreenArea&) const = default;
};

// The desktop's windows: which one has the focus, giving it back, and where a window stands.
class Windows {
public:
    virtual ~Windows() = default;

    // Whether windows can be read and placed at all: false in a Wayland session, or without an
    // X server.
    virtual bool available() = 0;
    // The focused window; nothing when no window manager says, or in a Wayland session.
    virtual std::optional<FocusedWindow> focused() = 0;
    // Asks the window manager to focus the window; false when it cannot be asked. The focus
    // moves later, if at all: read focused() to know.
    virtual bool activate(quint32 id) = 0;
    // The window's outer frame, its decorations included; nothing for a window gone meanwhile.
    virtual std::optional<QRect> frame(quint32 id) = 0;
    // Whether the window is maximised, either way.
    virtual bool maximized(quint32 id) = 0;
    // Asks the window manager to take the window out of its maximised states; false when it
    // cannot be asked. The state changes later, if at all: read maximized() to know.
    virtual bool unmaximize(quint32 id) = 0;
    // Asks the window manager to give the window this outer frame, with the decorations it has
    // now; false when it cannot be asked. The window moves later, if at all: read frame() to
    // know.
    virtual bool setFrame(quint32 id, const QRect& frame) = 0;
    // The screens, the primary one first; none in a Wayland session.
    virtual QList<ScreenArea> screens() = 0;
};
