#pragma once

#include <QColor>

// The launcher window's colours, opaque sRGB.
namespace LauncherPalette {

inline constexpr QColor ink { 244, 239, 230 }; // every text without a colour of its own
inline constexpr QColor quiet { 201, 191, 178 }; // secondary texts, hints, headers
inline constexpr QColor line { 51, 45, 40 }; // dividers and outlines
inline constexpr QColor panel { 30, 26, 23 };
inline constexpr QColor footer { 24, 21, 18 };
inline constexpr QColor selectedRow { 44, 38, 34 };
inline constexpr QColor surface { 42, 36, 32 }; // fields and chat bubbles
inline constexpr QColor accent { 255, 179, 71 };
inline constexpr QColor recording { 255, 107, 94 };

// The accent behind a filter chip.
inline constexpr int chipFillAlpha = 36; // 14 % of 255

// The chat body: its error line, its Stop button, the model switch's selected segment.
inline constexpr QColor error { 255, 107, 94 };
inline constexpr QColor stop { 255, 179, 71 };
inline constexpr QColor localSegment { 74, 58, 40 };
inline QColor claudeSegment()
{
    QColor color(92, 225, 230);
    color.setAlphaF(0.25);
    return color;
}

} // namespace LauncherPalette
