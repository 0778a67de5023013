/*
 * Draws a push button as a capsule entirely in its own paintEvent(), at the size sizeHint() gives
 * under a fixed size policy. m_fill picks the look: when set, it colours the capsule under black
 * text; when unset, the capsule is white at a set opacity under near-white text.
 */
#include "Tavio/Support/Pill.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int horizontalInset = 14;
constexpr int verticalInset = 7;
// A symbol before the label, and the room after it.
constexpr int iconSide = 10;
constexpr int iconGap = 5;

} // namespace

Pill::Pill(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    QFont label = font();
    label.setPixelSize(12);
    label.setWeight(QFont::DemiBold);
    setFont(label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

Pill::Pill(const QString& text, const QColor& fill, QWidget* parent)
    : Pill(text, parent)
{
    m_fill = fill;
}

void Pill::setFill(const std::optional<QColor>& fill)
{
    if (m_fill == fill)
        return;
    m_fill = fill;
    // The fill has no part in sizeHint(), so a repaint is enough.
    update();
}

QSize Pill::sizeHint() const
{
    // A 60 px text gives 60 + 2 * 14 = 88 px, or 103 with a symbol and its gap.
    const QFontMetrics metrics(font());
    const int symbol = icon().isNull() ? 0 : iconSide + iconGap;
    return { metrics.horizontalAdvance(text()) + symbol + 2 * horizontalInset,
        metrics.height() + 2 * verticalInset };
}

QColor Pill::capsuleColor() const
{
    if (m_fill) {
        QColor fill = *m_fill;
        // The alpha is multiplied, not replaced, so a translucent fill keeps its proportion when
        // pressed.
        if (isDown())
            fill.setAlphaF(fill.alphaF() * pressedFillOpacity);
        return fill;
    }
    QColor white(Qt::white);
    white.setAlphaF(isDown() ? pressedOpacity : restingOpacity);
    return white;
}

QColor Pill::labelColor() const
{
    if (m_fill)
        return Qt::black;
    QColor ink(Qt::white);
    ink.setAlphaF(0.96);
    return ink;
}

void Pill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side keeps the smoothed edge inside the widget.
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = capsule.height() / 2;
    QPainterPath path;
    path.addRoundedRect(capsule, radius, radius);
    painter.fillPath(path, capsuleColor());
    painter.setPen(labelColor());
    painter.setFont(font());
    if (icon().isNull()) {
        painter.drawText(rect(), Qt::AlignCenter, text());
        return;
    }
    const int textWidth = QFontMetrics(font()).horizontalAdvance(text());
    // Symbol, gap and text are centred as one block: at 103 px wide with a 60 px text, left is
    // (103 - 60 - 10 - 5) / 2 = 14, the inset.
    const int left = (width() - textWidth - iconSide - iconGap) / 2;
    icon().paint(&painter, QRect(left, (height() - iconSide) / 2, iconSide, iconSide));
    painter.drawText(QRect(left + iconSide + iconGap, 0, textWidth + 1, height()),
        Qt::AlignVCenter | Qt::AlignLeft, text());
}
