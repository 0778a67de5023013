/*
 * A push button that sizes and paints itself as a capsule, without the style's drawing. The
 * constructor sets the font that sizeHint() measures and paintEvent() draws with, so the text
 * always matches the room reserved for it.
 */
#include "Tavio/Notch/Pill.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int horizontalInset = 14;
constexpr int verticalInset = 7;

} // namespace

Pill::Pill(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    QFont label = font();
    label.setPixelSize(12);
    label.setWeight(QFont::DemiBold);
    setFont(label);
    setCursor(Qt::PointingHandCursor);
    // Fixed both ways: a layout keeps the capsule at sizeHint() and does not stretch it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize Pill::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Text 40 wide in a font 15 high gives 40 + 28 by 15 + 14, that is 68 × 29.
    return { metrics.horizontalAdvance(text()) + 2 * horizontalInset,
        metrics.height() + 2 * verticalInset };
}

void Pill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = capsule.height() / 2;
    QPainterPath path;
    path.addRoundedRect(capsule, radius, radius);
    QColor fill(Qt::white);
    fill.setAlphaF(isDown() ? pressedOpacity : restingOpacity);
    painter.fillPath(path, fill);
    QColor ink(Qt::white);
    ink.setAlphaF(0.96);
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}
