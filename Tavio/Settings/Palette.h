#pragma once

#include <QColor>

// The settings window's colours, shared by its panes and its style. Every text colour here
// keeps a contrast of at least 4.5 : 1 with the grounds it is drawn on.
namespace Palette {
// The window's background.
inline const QColor panel = QColor(30, 26, 23);
// Text and section headers.
inline const QColor text = QColor(244, 239, 230);
// Help lines, the empty search result, a status that is not ok, the sidebar's footer.
inline const QColor quiet = QColor(201, 191, 178);
// The tint, a status that is ok, and the message bar (at 15 % opacity).
inline const QColor amber = QColor(255, 179, 71);
// The rows' ground, white at 14/255 over the panel.
inline const QColor ground = QColor(42, 39, 36);
// The sidebar's shade, black at 18 % over the panel.
inline const QColor sidebar = QColor(25, 21, 19);
// Text fields, drop-downs, spin boxes and the inside of an unchecked check box.
inline const QColor field = QColor(44, 39, 35);
// Push buttons.
inline const QColor button = QColor(62, 56, 50);
// The outline of check boxes and fields.
inline const QColor outline = QColor(150, 141, 130);
// Removals and disconnections.
inline const QColor destructive = QColor(255, 107, 94);
} // namespace Palette
