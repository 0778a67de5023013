#pragma once

#include <QColor>

// The first-run window's colours.
namespace OnboardingPalette {
// The default text.
inline const QColor ink = QColor(244, 239, 230);
// Secondary text, the marks of open steps, "Plus tard".
inline const QColor quiet = QColor(201, 191, 178);
// The marks of done steps and the main button's fill.
inline const QColor amber = QColor(255, 179, 71);
// The window's border and the keycaps' outline.
inline const QColor line = QColor(51, 45, 40);
inline const QColor background = QColor(30, 26, 23);
inline const QColor keycap = QColor(42, 36, 32);
inline const QColor failure = QColor(255, 107, 94);
} // namespace OnboardingPalette
