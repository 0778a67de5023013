/*
 * A push button reduced to its text: the size hint is the bare text with no padding, and painting
 * draws only the label, in the palette's ButtonText colour, so callers recolour it through the
 * palette.
 */
#include "Tavio/Notch/TextButton.h"

#include <QPainter>

TextButton::TextButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
}

QSize TextButton::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    return { metrics.horizontalAdvance(text()), metrics.height() };
}

void TextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.setFont(font());
    painter.drawText(rect(), int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine), text());
}
