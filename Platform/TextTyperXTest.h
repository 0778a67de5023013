#pragma once

#include "Platform/TextTyper.h"
#include "Platform/XcbDisplay.h"

// Typing through the X server's XTest extension, with the keys of the current keyboard map
// (Shift where the character needs it). Unavailable without XTest, and in a Wayland session,
// where the keys would reach only the X clients of XWayland.
class TextTyperXTest final : public TextTyper {
public:
    // The display must outlive this object.
    explicit TextTyperXTest(XcbDisplay& display)
        : m_display(display)
    {
    }

    bool available() override;
    bool type(const QString& text) override;

private:
    XcbDisplay& m_display;
};
