#include "Tavio/Support/Symbols.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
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

// A hammer: a handle under a head.
void drawHammer(QPainter& painter, const QRectF& box)
{
    const double u = box.width() / 16;
    painter.drawLine(QPointF(box.left() + 4 * u, box.top() + 14 * u),
        QPointF(box.left() + 10 * u, box.top() + 6 * u));
    painter.drawRoundedRect(
        QRectF(box.left() + 7 * u, box.top() + 2 * u, 7 * u, 4 * u), 1 * u, 1 * u);
}

// Two buildings side by side.
void drawBuildings(QPainter& painter, const QRectF& box)
{
    const double u = box.width() / 16;
    painter.drawRect(QRectF(box.left() + 2.5 * u, box.top() + 5 * u, 5 * u, 9.5 * u));
    painter.drawRect(QRectF(box.left() + 7.5 * u, box.top() + 1.5 * u, 6 * u, 13 * u));
}

// A lens and its handle.
void drawMagnifier(QPainter& painter, const QRectF& box)
{
    const double u = box.width() / 16;
    painter.drawEllipse(QRectF(box.left() + 2 * u, box.top() + 2 * u, 8 * u, 8 * u));
    painter.drawLine(QPointF(box.left() + 9 * u, box.top() + 9 * u),
        QPointF(box.left() + 14 * u, box.top() + 14 * u));
}

// Three stacked server units.
void drawServers(QPainter& painter, const QRectF& box)
{
    const double u = box.width() / 16;
    for (int i = 0; i < 3; ++i)
        painter.drawRoundedRect(
            QRectF(box.left() + 2 * u, box.top() + (2 + 4.2 * i) * u, 12 * u, 3.4 * u), u, u);
}

// A speech bubble with its tail on the left.
void drawBubble(QPainter& painter, const QRectF& box)
{
    const double u = box.width() / 16;
    painter.drawRoundedRect(
        QRectF(box.left() + 2 * u, box.top() + 2.5 * u, 12 * u, 8.5 * u), 3 * u, 3 * u);
    painter.drawLine(QPointF(box.left() + 4 * u, box.top() + 11 * u),
        QPointF(box.left() + 3 * u, box.top() + 14 * u));
}

// A sheet with lines of text.
void drawNote(QPainter& painter, const QRectF& box)
{
    const double u = box.width() / 16;
    painter.drawRoundedRect(
        QRectF(box.left() + 3 * u, box.top() + 1.5 * u, 10 * u, 13 * u), 1.5 * u, 1.5 * u);
    for (int i = 0; i < 3; ++i)
        painter.drawLine(QPointF(box.left() + 5.5 * u, box.top() + (5 + 3 * i) * u),
            QPointF(box.left() + 10.5 * u, box.top() + (5 + 3 * i) * u));
}

// A bell.
void drawBell(QPainter& painter, const QRectF& box)
{
    const double u = box.width() / 16;
    QPainterPath bell;
    bell.moveTo(box.left() + 3 * u, box.top() + 12 * u);
    bell.lineTo(box.left() + 4.5 * u, box.top() + 10 * u);
    bell.lineTo(box.left() + 4.5 * u, box.top() + 6.5 * u);
    bell.cubicTo(box.left() + 4.5 * u, box.top() + 1.5 * u, box.left() + 11.5 * u,
        box.top() + 1.5 * u, box.left() + 11.5 * u, box.top() + 6.5 * u);
    bell.lineTo(box.left() + 11.5 * u, box.top() + 10 * u);
    bell.lineTo(box.left() + 13 * u, box.top() + 12 * u);
    bell.closeSubpath();
    painter.drawPath(bell);
    painter.drawLine(QPointF(box.left() + 6.5 * u, box.top() + 14 * u),
        QPointF(box.left() + 9.5 * u, box.top() + 14 * u));
}

// A cross.
void drawCross(QPainter& painter, const QRectF& box)
{
    const double u = box.width() / 16;
    painter.drawLine(QPointF(box.left() + 3.5 * u, box.top() + 3.5 * u),
        QPointF(box.left() + 12.5 * u, box.top() + 12.5 * u));
    painter.drawLine(QPointF(box.left() + 12.5 * u, box.top() + 3.5 * u),
        QPointF(box.left() + 3.5 * u, box.top() + 12.5 * u));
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

// Three ticked lines.
void drawChecklist(QPainter& painter, const QRectF& box)
{
    const double u = box.width() / 16;
    for (int i = 0; i < 3; ++i) {
        const double y = box.top() + (3.5 + 4.5 * i) * u;
        const QPointF tick[] = { QPointF(box.left() + 1.5 * u, y),
            QPointF(box.left() + 2.8 * u, y + 1.3 * u), QPointF(box.left() + 5 * u, y - 1.5 * u) };
        painter.drawPolyline(tick, 3);
        painter.drawLine(QPointF(box.left() + 7 * u, y), QPointF(box.left() + 14.5 * u, y));
    }
}

// A page of a calendar: a frame with its top band.
void drawCalendar(QPainter& painter, const QRectF& box)
{
    const double u = box.width() / 16;
    painter.drawRoundedRect(
        QRectF(box.left() + 2 * u, box.top() + 3 * u, 12 * u, 11 * u), 1.5 * u, 1.5 * u);
    painter.drawLine(QPointF(box.left() + 2 * u, box.top() + 6.5 * u),
        QPointF(box.left() + 14 * u, box.top() + 6.5 * u));
    painter.drawLine(QPointF(box.left() + 5.5 * u, box.top() + 1.5 * u),
        QPointF(box.left() + 5.5 * u, box.top() + 4 * u));
    painter.drawLine(QPointF(box.left() + 10.5 * u, box.top() + 1.5 * u),
        QPointF(box.left() + 10.5 * u, box.top() + 4 * u));
}

// A tick in a square.
void drawCheckSquare(QPainter& painter, const QRectF& box)
{
    const double u = box.width() / 16;
    painter.drawRoundedRect(box.adjusted(2 * u, 2 * u, -2 * u, -2 * u), 2 * u, 2 * u);
    const QPointF tick[] = { QPointF(box.left() + 5 * u, box.top() + 8.5 * u),
        QPointF(box.left() + 7.2 * u, box.top() + 10.7 * u),
        QPointF(box.left() + 11 * u, box.top() + 5.5 * u) };
    painter.drawPolyline(tick, 3);
}

// A push pin, filled.
void drawPin(QPainter& painter, const QRectF& box)
{
    const double u = box.width() / 16;
    painter.setBrush(painter.pen().color());
    painter.drawEllipse(QRectF(box.left() + 5 * u, box.top() + 1.5 * u, 6 * u, 6 * u));
    painter.drawLine(QPointF(box.left() + 8 * u, box.top() + 7.5 * u),
        QPointF(box.left() + 8 * u, box.top() + 14.5 * u));
}

// A clock face inside an arrow that turns round it.
void drawClockArrow(QPainter& painter, const QRectF& box)
{
    const double unit = box.width() / 16;
    painter.drawArc(
        box.adjusted(1.5 * unit, 1.5 * unit, -1.5 * unit, -1.5 * unit), 100 * 16, 300 * 16);
    const QPointF tip[] = { QPointF(box.left() + 4 * unit, box.top() + 1 * unit),
        QPointF(box.left() + 7 * unit, box.top() + 2 * unit),
        QPointF(box.left() + 5 * unit, box.top() + 4.5 * unit) };
    painter.drawPolyline(tip, 3);
    const QPointF hands[] = { QPointF(box.left() + 8 * unit, box.top() + 5 * unit),
        QPointF(box.left() + 8 * unit, box.top() + 8 * unit),
        QPointF(box.left() + 10.5 * unit, box.top() + 9.5 * unit) };
    painter.drawPolyline(hands, 3);
}

// A minus sign in a circle.
void drawMinusCircle(QPainter& painter, const QRectF& box)
{
    const double unit = box.width() / 16;
    painter.drawEllipse(box.adjusted(1.5 * unit, 1.5 * unit, -1.5 * unit, -1.5 * unit));
    painter.drawLine(QPointF(box.left() + 5 * unit, box.center().y()),
        QPointF(box.left() + 11 * unit, box.center().y()));
}

// A pencil lying from the lower left to the upper right, its point down.
void drawPencil(QPainter& painter, const QRectF& box)
{
    const double unit = box.width() / 16;
    const QPointF body[] = { QPointF(box.left() + 3 * unit, box.top() + 13 * unit),
        QPointF(box.left() + 3.5 * unit, box.top() + 10 * unit),
        QPointF(box.left() + 11 * unit, box.top() + 2.5 * unit),
        QPointF(box.left() + 13.5 * unit, box.top() + 5 * unit),
        QPointF(box.left() + 6 * unit, box.top() + 12.5 * unit) };
    painter.drawPolygon(body, 5);
    painter.drawLine(QPointF(box.left() + 3.5 * unit, box.top() + 10 * unit),
        QPointF(box.left() + 6 * unit, box.top() + 12.5 * unit));
}

// A bin under its lid.
void drawTrash(QPainter& painter, const QRectF& box)
{
    const double u = box.width() / 16;
    painter.drawLine(QPointF(box.left() + 2.5 * u, box.top() + 4 * u),
        QPointF(box.left() + 13.5 * u, box.top() + 4 * u));
    painter.drawLine(QPointF(box.left() + 6.5 * u, box.top() + 2 * u),
        QPointF(box.left() + 9.5 * u, box.top() + 2 * u));
    const QPointF bin[] = { QPointF(box.left() + 4 * u, box.top() + 4 * u),
        QPointF(box.left() + 5 * u, box.top() + 14.5 * u),
        QPointF(box.left() + 11 * u, box.top() + 14.5 * u),
        QPointF(box.left() + 12 * u, box.top() + 4 * u) };
    painter.drawPolyline(bin, 4);
}

const QHash<QString, Symbol>& table()
{
    static const QHash<QString, Symbol> symbols {
        { u"doc.on.doc"_s, { u"edit-copy"_s, &drawDocuments } },
        { u"hammer.fill"_s, { u"applications-engineering"_s, &drawHammer } },
        { u"building.2.fill"_s, { u"applications-office"_s, &drawBuildings } },
        { u"magnifyingglass"_s, { u"system-search"_s, &drawMagnifier } },
        { u"server.rack"_s, { u"network-server"_s, &drawServers } },
        { u"bubble.left.fill"_s, { u"internet-group-chat"_s, &drawBubble } },
        { u"note.text"_s, { u"accessories-text-editor"_s, &drawNote } },
        { u"bell.fill"_s, { u"preferences-desktop-notification"_s, &drawBell } },
        { u"xmark"_s, { u"window-close"_s, &drawCross } },
        { u"play.fill"_s, { u"media-playback-start"_s, &drawPlay } },
        { u"chevron.right"_s, { u"go-next"_s, &drawChevron } },
        { u"checkmark.circle"_s, { u"emblem-ok"_s, &drawCheckCircle } },
        // The day list's kinds and the pinned links.
        { u"checklist"_s, { u"view-task"_s, &drawChecklist } },
        { u"calendar"_s, { u"x-office-calendar"_s, &drawCalendar } },
        { u"bell"_s, { u"preferences-desktop-notification"_s, &drawBell } },
        { u"checkmark.square"_s, { u"task-complete"_s, &drawCheckSquare } },
        { u"pin.fill"_s, { u"view-pin"_s, &drawPin } },
        { u"clock.arrow.circlepath"_s, { u"appointment-soon"_s, &drawClockArrow } },
        // The settings' delete buttons.
        { u"trash"_s, { u"user-trash"_s, &drawTrash } },
        { u"minus.circle"_s, { u"list-remove"_s, &drawMinusCircle } },
        { u"pencil"_s, { u"document-edit"_s, &drawPencil } },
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
