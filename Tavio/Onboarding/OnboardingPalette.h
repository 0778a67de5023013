#pragma once

#include "Tavio/Settings/Palette.h"

#include <QColor>

// The first-run window's colours: the settings window's, and two of its own.
namespace OnboardingPalette {
// The default text.
inline const QColor& ink = Palette::text;
// Secondary text, the marks of open steps, "Plus tard".
inline const QColor& quiet = Palette::quiet;
// The marks of done steps and the main button's fill.
inline const QColor& amber = Palette::amber;
inline const QColor& background = Palette::panel;
inline const QColor& failure = Palette::destructive;
// The window's border and the keycaps' outline.
inline const QColor line = QColor(51, 45, 40);
inline const QColor keycap = QColor(42, 36, 32);
} // namespace OnboardingPalette
