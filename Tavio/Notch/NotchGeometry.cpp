/*
 * Measures the strip at the top of a screen where the notch hangs.
 */
#include "Tavio/Notch/NotchGeometry.h"

#include <QGuiApplication>

#include <algorithm>

std::optional<NotchGeometry> NotchGeometry::current()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        const QList<QScreen*> screens = QGuiApplication::screens();
        if (screens.isEmpty())
            return std::nullopt;
        screen = screens.first();
    }
    return of(*screen);
}

NotchGeometry NotchGeometry::of(QScreen& screen)
{
    // Both tops are desktop coordinates: a screen at 1080 with room from 1112 gives 32; without a
    // panel, 0 becomes 24.
    const double top = screen.availableGeometry().top() - screen.geometry().top();
    return NotchGeometry { 120, std::max(24.0, top), &screen };
}
