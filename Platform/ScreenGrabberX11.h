#pragma once

#include "Platform/ScreenGrabber.h"

// The displays as Qt's screens show them (the X server's root window, one piece per screen,
// primary first). A Wayland session does not let a program read the screen this way: there,
// every call fails. Use it from the GUI thread.
class ScreenGrabberX11 final : public ScreenGrabber {
public:
    int displayCount() override;
    QImage grab(int display) override;
};
