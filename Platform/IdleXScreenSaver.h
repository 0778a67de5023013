#pragma once

#include "Platform/Idle.h"
#include "Platform/XcbDisplay.h"

// Idle time from the X server's MIT-SCREEN-SAVER extension, on the process's own connection to
// $DISPLAY, so it works whatever Qt's platform is. Without an X server or the extension (and in
// a Wayland session, where X sees only XWayland's clients), the session's
// org.freedesktop.ScreenSaver GetSessionIdleTime answers; without that either it tells nothing.
class IdleXScreenSaver final : public Idle {
public:
    // The display must outlive this reader.
    explicit IdleXScreenSaver(XcbDisplay& display)
        : m_display(display)
    {
    }

    std::optional<double> secondsSinceLastInput() override;

private:
    bool connect();

    XcbDisplay& m_display;
};
