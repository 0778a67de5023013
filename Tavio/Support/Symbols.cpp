#include "Tavio/Support/Symbols.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>

using namespace Qt::StringLiterals;

namespace {

struct Symbol {
    QString themeName;
    void (*draw)(QPainter& painter, const QRectF& box);
};

// Two overlapping sheets.
void drawDocuments(QPainter& painter, const QRectF& box)
{
    const double unit = box.width() / 16;
    painter.drawRoundedRect(
        QRectF(box.left() + 5 * unit, box.top() + 1.5 * unit, 9 * unit, 11 * unit), 1.5 * unit,
        1.5 * unit);
    const QRectF back(box.left() + 2 * unit, box.top() + 4 * unit, 9 * unit, 11 * unit);
    painter.drawRoundedRect(back, 1.5 * unit, 1.5 * unit);
}

// A triangle pointing right, filled.
void drawPlay(QPainter& painter, const QRectF& box)
{
    const double unit = box.width() / 16;
    const QPointF points[] = { QPointF(box.left() + 4 * unit, box.top() + 2.5 * unit),
        QPointF(box.left() + 13 * unit, box.top() + 8 * unit),
        QPointF(box.left() + 4 * unit, box.top() + 13.5 * unit) };
    painter.setBrush(painter.pen().color());
    painter.drawPolygon(points, 3);
}

// An open angle pointing right.
void drawChevron(QPainter& painter, const QRectF& box)
{
    const double unit = box.width() / 16;
    const QPointF points[] = { QPointF(box.left() + 6 * unit, box.top() + 3 * unit),
        QPointF(box.left() + 11 * unit, box.top() + 8 * unit),
        QPointF(box.left() + 6 * unit, box.top() + 13 * unit) };
    painter.drawPolyline(points, 3);
}

// A tick in a circle.
void drawCheckCircle(QPainter& painter, const QRectF& box)
{
    const double unit = box.width() / 16;
    painter.drawEllipse(box.adjusted(1.5 * unit, 1.5 * unit, -1.5 * unit, -1.5 * unit));
    const QPointF points[] = { QPointF(box.left() + 5 * unit, box.top() + 8.5 * unit),
        QPointF(box.left() + 7.2 * unit, box.top() + 10.7 * unit),
        QPointF(box.left() + 11 * unit, box.top() + 5.5 * unit) };
    painter.drawPolyline(points, 3);
}

const QHash<QString, Symbol>& table()
{
    static const QHash<QString, Symbol> symbols {
        { u"doc.on.doc"_s, { u"edit-copy"_s, &drawDocuments } },
        { u"play.fill"_s, { u"media-playback-start"_s, &drawPlay } },
        { u"chevron.right"_s, { u"go-next"_s, &drawChevron } },
        { u"checkmark.circle"_s, { u"emblem-ok"_s, &drawCheckCircle } },
    };
    return symbols;
}

} // namespace

namespace Symbols {

QString themeName(const QString& symbol)
{
    return table().value(symbol).themeName;
}

QIcon icon(const QString& symbol, const QColor& color)
{
    const auto found = table().constFind(symbol);
    if (found == table().cend())
        return {};
    if (QIcon::hasThemeIcon(found->themeName))
        return QIcon::fromTheme(found->themeName);
    QIcon drawn;
    for (const int side : { 16, 32 }) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(color, side / 16.0 * 1.4);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        found->draw(painter, QRectF(0, 0, side, side));
        painter.end();
        drawn.addPixmap(pixmap);
    }
    return drawn;
}

} // namespace Symbols
