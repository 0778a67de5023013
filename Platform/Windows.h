#pragma once

#include <QString>

#include <optional>

// A top-level window as the window manager knows it.
struct FocusedWindow {
    quint32 id = 0;
    QString title;

    bool operator==(const FocusedWindow&) const = default;
};

// The desktop's windows: which one has the focus, and giving it back.
class Windows {
public:
    virtual ~Windows() = default;

    // The focused window; nothing when no window manager says, or in a Wayland session.
    virtual std::optional<FocusedWindow> focused() = 0;
    // Asks the window manager to focus the window; false when it cannot be asked. The focus
    // moves later, if at all: read focused() to know.
    virtual bool activate(quint32 id) = 0;
};
