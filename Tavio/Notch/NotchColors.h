#pragma once

#include <QColor>

// The colours of the notch views, opaque sRGB.
namespace NotchColors {
// Urgent dots, the first action of an interrupt, overdue times, errors.
inline const QColor warmRed = QColor(255, 107, 94);
// The focus countdown, unread dots, the summary cards.
inline const QColor amber = QColor(255, 179, 71);
// The running work timer's clock.
inline const QColor violet = QColor(180, 140, 255);
// White at that opacity: text on the black notch is at 0.96, low levels at 0.45.
inline QColor white(double opacity)
{
    QColor color(Qt::white);
    color.setAlphaF(opacity);
    return color;
}
} // namespace NotchColors
