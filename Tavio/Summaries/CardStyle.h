#pragma once

#include <QStringList>

#include <QColor>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// The summary cards' text styles: white on the dark notch, sizes in pixels.
namespace CardStyle {
// White at 60 %: titles and secondary lines.
QColor secondary();
void style(QWidget& widget, int pixels, bool semibold, const QColor& colour);
QLabel* label(const QString& text, int pixels, bool semibold, const QColor& colour);
// A label kept on one line, cut with an ellipsis when it is too long; text() stays whole.
QLabel* oneLine(const QString& text, int pixels, bool semibold, const QColor& colour);
// A flat button that reads as a line of text.
QPushButton* plainButton(const QString& text, int pixels, bool semibold, const QColor& colour);
// The agent runner's runs ("Ruddo : 3 réussis, 1 en échec") and the releases, one line each.
QStringList runsAndReleases(int runsOK, int runsFailed, const QStringList& releases);
} // namespace CardStyle
