/*
 * Builds the fonts, labels and dividers that the launcher's views share, and paints a rounded
 * background. The helpers that make widgets hand them to the given parent, which owns them as any
 * Qt parent does; without one, the caller must delete them.
 */
#include "Tavio/Launcher/LauncherBodyParts.h"

#include "Tavio/Launcher/LauncherPalette.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace LauncherBodyParts {

// Sized in pixels, not points, so the result does not follow the screen's font resolution; the
// base font is left unchanged.
QFont sized(const QFont& base, int pixels, QFont::Weight weight)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

QFont font(int pixels, QFont::Weight weight)
{
    return sized(QApplication::font(), pixels, weight);
}

QLabel* label(
    const QString& text, int pixels, QFont::Weight weight, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Titles and answers come from files and models: never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setFont(font(pixels, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QWidget* divider(QWidget* parent)
{
    auto* rule = new QWidget(parent);
    rule->setObjectName(QStringLiteral("divider"));
    rule->setFixedHeight(1);
    // A plain widget does not paint its palette's background by itself: without this the rule
    // would be invisible.
    rule->setAutoFillBackground(true);
    QPalette palette = rule->palette();
    palette.setColor(QPalette::Window, LauncherPalette::line);
    rule->setPalette(palette);
    return rule;
}

} // namespace LauncherBodyParts

RoundedSurface::RoundedSurface(const QColor& fill, double radius, QWidget* parent)
    : QWidget(parent)
    , m_fill(fill)
    , m_radius(radius)
{
}

void RoundedSurface::setFill(const QColor& fill)
{
    if (m_fill == fill)
        return;
    m_fill = fill;
    update();
}

void RoundedSurface::paintEvent(QPaintEvent*)
{
    // A fully transparent fill paints nothing, leaving what is behind visible.
    if (m_fill.alpha() == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.fillPath(path, m_fill);
}
