#pragma once

#include <QColor>

// The colours of the launcher's form and chat bodies, opaque sRGB unless stated.
namespace LauncherBodyPalette {
// The launcher's foreground, its secondary text and its dividers.
inline const QColor ink = QColor(244, 239, 230);
inline const QColor quiet = QColor(201, 191, 178);
inline const QColor line = QColor(51, 45, 40);
// Behind the address field, the user's bubbles, the capture chip and the model switch.
inline const QColor surface = QColor(42, 36, 32);
inline const QColor error = QColor(255, 107, 94);
inline const QColor stop = QColor(255, 179, 71);
// The selected segment of the model switch, by provider.
inline const QColor localSegment = QColor(74, 58, 40);
inline QColor claudeSegment()
{
    QColor color(92, 225, 230);
    color.setAlphaF(0.25);
    return color;
}
} // namespace LauncherBodyPalette
