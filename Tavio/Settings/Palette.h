#pragma once

#include <QColor>

// The settings window's four colours, shared by its panes.
namespace Palette {
// The window's background.
inline const QColor panel = QColor(30, 26, 23);
// Text and section headers.
inline const QColor text = QColor(244, 239, 230);
// Help lines, the empty search result, a status that is not ok.
inline const QColor quiet = QColor(201, 191, 178);
// The tint, a status that is ok, and the message bar (at 15 % opacity).
inline const QColor amber = QColor(255, 179, 71);
} // namespace Palette
