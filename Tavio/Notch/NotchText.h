#pragma once

#include <QFont>

class QColor;
class QLabel;
class QString;
class QWidget;

namespace NotchText {
// A plain-text label of the notch's views: its pixel size, weight, colour and object name.
QLabel* label(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color,
    const QString& name, QWidget* parent);
} // namespace NotchText
