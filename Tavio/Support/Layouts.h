#pragma once

class QLayout;

namespace Layouts {
// Empties a layout, nested layouts included. Its widgets are hidden and taken out at once, so
// that no lookup finds them, and deleted later: one of them may be the sender of the signal
// being handled.
void clear(QLayout& layout);
} // namespace Layouts
