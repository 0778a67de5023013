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

const QHash<QString, Symbol>& table()
{
    static const QHash<QString, Symbol> symbols {
        { u"doc.on.doc"_s, { u"edit-copy"_s, &drawDocuments } },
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
