/*
 * Paints a menu button by hand, label and chevron, while QToolButton keeps handling clicks and the
 * popup. sizeHint() and paintEvent() build on the same text width, gap and chevron width, so a
 * change to one has to be matched in the other.
 */
#include "Tavio/Notch/MenuButton.h"

#include "Tavio/Notch/NotchColors.h"

#include <QMenu>
#include <QPainter>

namespace {

constexpr int chevronWidth = 7;
constexpr int gap = 4;

} // namespace

MenuButton::MenuButton(int pixelSize, QWidget* parent)
    : QToolButton(parent)
{
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    QFont label = font();
    label.setPixelSize(pixelSize);
    setFont(label);
    // Starts empty. The button is its parent because setMenu() does not take ownership.
    setMenu(new QMenu(this));
}

QSize MenuButton::sizeHint() const
{
    // A label 40 wide and 14 high gives 40 + 4 + 7 + 2 = 53 by 20; the spare 2 leave room for the
    // chevron's pen.
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text()) + gap + chevronWidth + 2, metrics.height() + 6);
}

void MenuButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = NotchColors::white(isDown() ? 0.7 : 0.96);
    painter.setPen(ink);
    painter.setFont(font());
    const int textWidth = QFontMetrics(font()).horizontalAdvance(text());
    painter.drawText(
        QRect(0, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    // A chevron pointing down, as the menus of the notch show.
    const double left = textWidth + gap;
    const double middle = height() / 2.0;
    QPen pen(NotchColors::white(0.55), 1.3);
    painter.setPen(pen);
    const QPointF points[]
        = { QPointF(left, middle - 1.5), QPointF(left + chevronWidth / 2.0, middle + 1.5),
              QPointF(left + chevronWidth, middle - 1.5) };
    painter.drawPolyline(points, 3);
}
