/*
 * Builds the notch views' labels, styled through font and palette instead of a style sheet.
 */
#include "Tavio/Notch/NotchText.h"

#include <QLabel>

namespace NotchText {

QLabel* label(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color,
    const QString& name, QWidget* parent)
{
    auto* shown = new QLabel(text, parent);
    shown->setObjectName(name);
    // Without this, QLabel guesses the format and would render a text holding markup as rich text.
    shown->setTextFormat(Qt::PlainText);
    QFont font = shown->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    shown->setFont(font);
    QPalette palette = shown->palette();
    palette.setColor(QPalette::WindowText, color);
    shown->setPalette(palette);
    return shown;
}

} // namespace NotchText
