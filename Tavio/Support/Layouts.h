#pragma once

class QLayout;
class QVBoxLayout;
class QWidget;

namespace Layouts {
// Empties a layout, nested layouts included. Its widgets are hidden and taken out at once, so
// that no lookup finds them, and deleted later: one of them may be the sender of the signal
// being handled.
void clear(QLayout& layout);
// Takes the old body out of the column, hidden and deleted later, and gives the stack of a new
// one, a child of the column's widget, margins none: the caller fills it and adds it at the end.
QVBoxLayout* renew(QVBoxLayout& column, QWidget*& body, int spacing);
} // namespace Layouts
