#pragma once

#include <QPointer>
#include <QScreen>

#include <optional>

// The notch area of the screen the notch is drawn on, in device-independent pixels.
struct NotchGeometry {
    // The width of the screen's notch; 120 on a screen without one.
    double notchWidth = 120;
    // The height of the strip beside the notch: the menu bar's, 24 at least.
    double barHeight = 24;
    // The screen the numbers were taken from; null once it went away.
    QPointer<QScreen> screen;

    // The primary screen, else the first one; nothing without a screen. Screens on Linux have
    // no notch: the strip is the room the desktop keeps at the screen's top (a top panel).
    static std::optional<NotchGeometry> current();
    // The numbers for one screen.
    static NotchGeometry of(QScreen& screen);
};
