#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

template<typename E> std::optional<E> fromString(const QString& raw);

// Where the front window goes. Raw values are the identifiers the shortcuts and the assistant
// use.
enum class WindowAction {
    leftHalf,
    rightHalf,
    topHalf,
    bottomHalf,
    topLeft,
    topRight,
    bottomLeft,
    bottomRight,
    firstThird,
    centerThird,
    lastThird,
    firstTwoThirds,
    lastTwoThirds,
    maximize,
    center,
    nextScreen,
};

QString toString(WindowAction action);
template<> std::optional<WindowAction> fromString<WindowAction>(const QString& raw);
// The French label.
QString title(WindowAction action);
QList<WindowAction> allWindowActions();

// Rectangles below are in screen coordinates, y growing upwards: x() and y() are the left and
// bottom edges, so QRect's top()/bottom() helpers do not apply.

// The target of a placement inside a screen's visible area; `current` counts only for center
// and nextScreen. The smallest whole rectangle containing the exact one.
QRect frame(WindowAction action, const QRect& area, const QRect& current);
// A window moved to another screen, keeping its relative place and size, inside the target.
QRect moved(const QRect& window, const QRect& from, const QRect& to);
// Between y-up screen coordinates and y-down window-system coordinates, both ways.
QRect flipped(const QRect& rect, int mainScreenHeight);
