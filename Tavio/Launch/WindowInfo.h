#pragma once

#include <QString>

#include <optional>

class Windows;

// What the front window says of the work in it.
struct WindowText {
    std::optional<QString> title;
    std::optional<QString> document;

    bool operator==(const WindowText&) const = default;
};

namespace WindowInfo {
// The title of the focused window when that window is the process's (its _NET_WM_PID); a
// private browser window gives nothing. X11 names no document, and a session whose titles
// cannot be read (Wayland) gives nothing at all.
WindowText raw(Windows& windows, qint64 pid);
// The last path component of the document read as a URL; nothing when absent or no URL.
std::optional<QString> documentName(const std::optional<QString>& document);
} // namespace WindowInfo
