/*
 * Measures and paints a small capsule in one of two looks, chosen by whether a fill was given. The
 * constructor settles text and font first, since the size depends on both.
 */
#include "Tavio/Notch/SmallPill.h"

#include "Tavio/Notch/ToastCard.h"

#include <QPainter>
#include <QPainterPath>

SmallPill::SmallPill(const QString& text, std::optional<QColor> fill, QWidget* parent)
    : QAbstractButton(parent)
    , m_fill(std::move(fill))
{
    setText(text);
    setAccessibleName(text);
    QFont label = font();
    label.setPixelSize(11);
    label.setWeight(QFont::DemiBold);
    setFont(label);
    setCursor(Qt::PointingHandCursor);
    // A click does not take the keyboard focus from where it is.
    setFocusPolicy(Qt::NoFocus);
    // Gives the button its proper size even where no layout places it.
    resize(sizeHint());
}

QSize SmallPill::sizeHint() const
{
    const QFontMetrics metrics(font());
    return { metrics.horizontalAdvance(text()) + 2 * horizontalPadding,
        metrics.height() + 2 * verticalPadding };
}

void SmallPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so it multiplies the alphas of both capsule and label.
    painter.setOpacity(ToastCard::opacityOf(this));
    const QRectF capsule = rect();
    QPainterPath path;
    path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    QColor background;
    QColor ink;
    if (m_fill) {
        background = *m_fill;
        // Replaces any alpha the given colour had: 1.0 at rest, 0.8 while pressed.
        background.setAlphaF(isDown() ? 0.8 : 1.0);
        ink = Qt::black;
    } else {
        background = QColor(255, 255, 255);
        background.setAlphaF(isDown() ? 0.28 : 0.18);
        ink = QColor(255, 255, 255);
        ink.setAlphaF(0.96);
    }
    painter.fillPath(path, background);
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}
