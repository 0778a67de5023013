/*
 * Resolves symbol names to icons through one lookup table that pairs a name with an icon theme
 * name and a drawing function. A lookup tries the desktop's icon theme first and falls back to the
 * drawing, which an icon engine runs whenever the icon is painted. The engine centres a square
 * box, sets an outline pen and no brush, then hands over to the drawing, so the drawings rely on
 * that state and leave its cleanup to the engine. They place their shapes on a grid of 16 units
 * across that box. File icons skip the table and go from the file's name through its MIME type to
 * the theme.
 */
#include "Tavio/Support/Symbols.h"

#include <QHash>
#include <QIconEngine>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// One row of the table: the name looked up in the icon theme, and the drawing used when the theme
// has no such icon. The drawing is a plain function pointer, so it carries no state and gets its
// colour from the painter's pen.
struct Symbol {
    QString themeName;
    void (*draw)(QPainter& painter, const QRectF& box);
};

// Two overlapping sheets.
void drawDocuments(QPainter& painter, const QRectF& box)
{
    // One sixteenth of the box's width serves both axes, which holds because the engine passes a
    // square box. A box 32 pixels wide gives units of 2 pixels.
    const double unit = box.width() / 16;
    // This sheet covers 5 to 14 across and 1.5 to 12.5 down, the other 2 to 11 and 4 to 15. With
    // no brush set, both outlines stay visible where the sheets overlap.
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
    // The handle's upper end at (10, 6) lies on the lower edge of the head, which spans 7 to 14
    // across and 2 to 6 down.
    painter.drawLine(QPointF(box.left() + 4 * u, box.top() + 14 * u),
        QPointF(box.left() + 10 * u, box.top() + 6 * u));
    painter.drawRoundedRect(
        QRectF(box.left() + 7 * u, box.top() + 2 * u, 7 * u, 4 * u), 1 * u, 1 * u);
}

// Two buildings side by side.
void drawBuildings(QPainter& painter, const QRectF& box)
{
    const double u = box.width() / 16;
    // The two rectangles share the wall at 7.5 and the ground line at 14.5, since 5 + 9.5 and 1.5
    // + 13 both come to 14.5.
    painter.drawRect(QRectF(box.left() + 2.5 * u, box.top() + 5 * u, 5 * u, 9.5 * u));
    painter.drawRect(QRectF(box.left() + 7.5 * u, box.top() + 1.5 * u, 6 * u, 13 * u));
}

// A lens and its handle.
void drawMagnifier(QPainter& painter, const QRectF& box)
{
    const double u = box.width() / 16;
    painter.drawEllipse(QRectF(box.left() + 2 * u, box.top() + 2 * u, 8 * u, 8 * u));
    // The lens has its centre at (6, 6) and radius 4, so its rim crosses the diagonal at about
    // 8.83. Starting the handle at 9 lets the stroke's width join the two.
    painter.drawLine(QPointF(box.left() + 9 * u, box.top() + 9 * u),
        QPointF(box.left() + 14 * u, box.top() + 14 * u));
}

// Three stacked server units.
void drawServers(QPainter& painter, const QRectF& box)
{
    const double u = box.width() / 16;
    // The tops fall at 2, 6.2 and 10.4 units, and the last unit ends at 13.8, inside the box.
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
    // The tail starts at 11, the level of the bubble's lower edge (2.5 + 8.5), and leans outward
    // to the left.
    painter.drawLine(QPointF(box.left() + 4 * u, box.top() + 11 * u),
        QPointF(box.left() + 3 * u, box.top() + 14 * u));
}

// A sheet with lines of text.
void drawNote(QPainter& painter, const QRectF& box)
{
    const double u = box.width() / 16;
    painter.drawRoundedRect(
        QRectF(box.left() + 3 * u, box.top() + 1.5 * u, 10 * u, 13 * u), 1.5 * u, 1.5 * u);
    // The lines fall at 5, 8 and 11 units, inside the sheet that runs from 1.5 to 14.5.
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
    // The dome is a single curve between the two sides. Its control points at 1.5 are not reached:
    // the top of the curve lies at (6.5 + 3 * 1.5 + 3 * 1.5 + 6.5) / 8 = 2.75 units.
    bell.cubicTo(box.left() + 4.5 * u, box.top() + 1.5 * u, box.left() + 11.5 * u,
        box.top() + 1.5 * u, box.left() + 11.5 * u, box.top() + 6.5 * u);
    bell.lineTo(box.left() + 11.5 * u, box.top() + 10 * u);
    bell.lineTo(box.left() + 13 * u, box.top() + 12 * u);
    // Closing the path draws the bell's lower rim, from (13, 12) back to (3, 12).
    bell.closeSubpath();
    painter.drawPath(bell);
    // The clapper is a separate stroke 2 units below the rim.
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
    // The engine sets no brush, so a filled shape has to take one from the pen's colour. It is not
    // reset here: the engine's restore after the drawing undoes it.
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
    // A polyline leaves the ends unjoined; a polygon would close the angle into a triangle.
    painter.drawPolyline(points, 3);
}

// A tick in a circle.
void drawCheckCircle(QPainter& painter, const QRectF& box)
{
    const double unit = box.width() / 16;
    // Insetting by 1.5 units on each side leaves a ring 13 units wide, of radius 6.5.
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
        // The rows are centred at 3.5, 8 and 12.5 units. The tick dips 1.3 below that level and
        // rises 1.5 above it, so neighbouring rows do not touch.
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
    // This stroke and the next are the binding rings. They run from 1.5 to 4 and so straddle the
    // frame's top edge at 3.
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
    // Fills the pin's head in the pen's colour; as in drawPlay, the engine's restore removes the
    // brush afterwards.
    painter.setBrush(painter.pen().color());
    painter.drawEllipse(QRectF(box.left() + 5 * u, box.top() + 1.5 * u, 6 * u, 6 * u));
    painter.drawLine(QPointF(box.left() + 8 * u, box.top() + 7.5 * u),
        QPointF(box.left() + 8 * u, box.top() + 14.5 * u));
}

// A clock face inside an arrow that turns round it.
void drawClockArrow(QPainter& painter, const QRectF& box)
{
    const double unit = box.width() / 16;
    // QPainter takes arc angles in sixteenths of a degree, counterclockwise from three o'clock.
    // The arc starts at 100 degrees and sweeps 300, ending at 40, which leaves a gap of 60 degrees
    // at the upper right.
    painter.drawArc(
        box.adjusted(1.5 * unit, 1.5 * unit, -1.5 * unit, -1.5 * unit), 100 * 16, 300 * 16);
    // The middle point, (7, 2), is the arrow's corner and sits by the arc's start, which works out
    // at about (6.9, 1.6). Changing the start angle means moving these points too.
    const QPointF tip[] = { QPointF(box.left() + 4 * unit, box.top() + 1 * unit),
        QPointF(box.left() + 7 * unit, box.top() + 2 * unit),
        QPointF(box.left() + 5 * unit, box.top() + 4.5 * unit) };
    painter.drawPolyline(tip, 3);
    // The hands are one stroke bent at (8, 8), the centre of the face.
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
    // This line across the shoulders parts the pencil's point, at (3, 13), from its shaft.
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
    // The bin is left open at the top, where the lid's line at 4 units closes it. The lid reaches
    // 1.5 units past the bin on both sides.
    const QPointF bin[] = { QPointF(box.left() + 4 * u, box.top() + 4 * u),
        QPointF(box.left() + 5 * u, box.top() + 14.5 * u),
        QPointF(box.left() + 11 * u, box.top() + 14.5 * u),
        QPointF(box.left() + 12 * u, box.top() + 4 * u) };
    painter.drawPolyline(bin, 4);
}

// Points and boxes on a 16-unit grid laid over the symbol's box.
struct Grid {
    // The unit comes from the width alone, so the box must be square for the grid to reach its
    // lower edge at 16.
    explicit Grid(const QRectF& box)
        : m_box(box)
        , u(box.width() / 16)
    {
    }
    // Turns grid coordinates into the painter's. In a box 32 wide with its left edge at 10, a grid
    // x of 8 becomes 10 + 8 * 2 = 26.
    QPointF at(double x, double y) const { return { m_box.left() + x * u, m_box.top() + y * u }; }
    QRectF rect(double x, double y, double w, double h) const
    {
        return { at(x, y), QSizeF(w * u, h * u) };
    }
    void line(QPainter& painter, double x1, double y1, double x2, double y2) const
    {
        painter.drawLine(at(x1, y1), at(x2, y2));
    }
    // Takes grid points, not painter points: they are mapped here, so passing the result of at()
    // would scale and shift them twice.
    void polyline(QPainter& painter, std::initializer_list<QPointF> points) const
    {
        const QPolygonF mapped = placed(points);
        painter.drawPolyline(mapped);
    }
    void polygon(QPainter& painter, std::initializer_list<QPointF> points) const
    {
        const QPolygonF mapped = placed(points);
        painter.drawPolygon(mapped);
    }
    // Grid points placed in the box.
    QPolygonF placed(std::initializer_list<QPointF> points) const
    {
        QPolygonF mapped;
        for (const QPointF& point : points)
            mapped.append(at(point.x(), point.y()));
        return mapped;
    }
    // A small filled dot.
    void dot(QPainter& painter, double x, double y, double radius) const
    {
        // Saving and restoring keeps the fill and the missing pen inside this call, so outlines
        // drawn after a dot are still stroked and unfilled.
        painter.save();
        // The colour has to be read before the next line replaces the pen. Without a pen the dot
        // gets no outline, so its size is exactly the radius given.
        painter.setBrush(painter.pen().color());
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(at(x, y), radius * u, radius * u);
        painter.restore();
    }

    QRectF m_box;
    // Callers also read this directly to scale corner radii, which drawRoundedRect takes in the
    // painter's units rather than the grid's.
    double u;
};

// An application: a rounded square holding four dots.
void drawApp(QPainter& painter, const QRectF& box)
{
    const Grid g(box);
    painter.drawRoundedRect(g.rect(2, 2, 12, 12), 3 * g.u, 3 * g.u);
    // The two loops put dots at (6, 6), (6, 10), (10, 6) and (10, 10), evenly about the centre (8,
    // 8).
    for (const double x : { 6.0, 10.0 })
        for (const double y : { 6.0, 10.0 })
            g.dot(painter, x, y, 1.1);
}

// A ring.
void drawCircle(QPainter& painter, const QRectF& box)
{
    painter.drawEllipse(Grid(box).rect(2, 2, 12, 12));
}

// An exclamation mark in a ring.
void drawExclamationCircle(QPainter& painter, const QRectF& box)
{
    const Grid g(box);
    painter.drawEllipse(g.rect(1.5, 1.5, 13, 13));
    // The stem ends at 9 and the dot, centred at 11.5 with radius 1, begins at 10.5, which leaves
    // the gap that makes it read as an exclamation mark.
    g.line(painter, 8, 4.5, 8, 9);
    g.dot(painter, 8, 11.5, 1);
}

// A plus.
void drawPlus(QPainter& painter, const QRectF& box)
{
    const Grid g(box);
    g.line(painter, 8, 2.5, 8, 13.5);
    g.line(painter, 2.5, 8, 13.5, 8);
}

// A bubble with its tail on the left, in the given box of the grid.
void bubbleAt(QPainter& painter, const Grid& g, double x, double y, double w, double h, bool left)
{
    painter.drawRoundedRect(g.rect(x, y, w, h), 2.5 * g.u, 2.5 * g.u);
    // The flag picks the side of the tail, and the other side mirrors it. It starts on the lower
    // edge 2 units in from the side and ends 2.5 lower, 1 unit in. For the box (6, 6.5, 9, 6) on
    // the right, that is from (13, 12.5) to (14, 15).
    if (left)
        g.line(painter, x + 2, y + h, x + 1, y + h + 2.5);
    else
        g.line(painter, x + w - 2, y + h, x + w - 1, y + h + 2.5);
}

// Two bubbles, the right one holding lines of text.
void drawBubblesText(QPainter& painter, const QRectF& box)
{
    const Grid g(box);
    // The two bubbles overlap between 6 and 10 across and 6.5 and 7.5 down. Neither is filled, so
    // both outlines show there.
    bubbleAt(painter, g, 1, 1.5, 9, 6, true);
    bubbleAt(painter, g, 6, 6.5, 9, 6, false);
    g.line(painter, 8.5, 9, 12.5, 9);
    g.line(painter, 8.5, 11, 11, 11);
}

// Two empty bubbles.
void drawBubbles(QPainter& painter, const QRectF& box)
{
    const Grid g(box);
    bubbleAt(painter, g, 1, 1.5, 9, 6, true);
    bubbleAt(painter, g, 6, 6.5, 9, 6, false);
}

// The four corners of a viewfinder.
void viewfinder(QPainter& painter, const Grid& g)
{
    // The brackets go clockwise from the upper left, with arms of 3.5 units. The middle stays free
    // for what the callers draw inside.
    g.polyline(painter, { { 1.5, 5 }, { 1.5, 1.5 }, { 5, 1.5 } });
    g.polyline(painter, { { 11, 1.5 }, { 14.5, 1.5 }, { 14.5, 5 } });
    g.polyline(painter, { { 14.5, 11 }, { 14.5, 14.5 }, { 11, 14.5 } });
    g.polyline(painter, { { 5, 14.5 }, { 1.5, 14.5 }, { 1.5, 11 } });
}

// A camera in a viewfinder.
void drawCameraViewfinder(QPainter& painter, const QRectF& box)
{
    const Grid g(box);
    viewfinder(painter, g);
    painter.drawRoundedRect(g.rect(4.5, 6, 7, 5), g.u, g.u);
    // The lens is centred at (8, 8.5), which is also the centre of the camera's body.
    painter.drawEllipse(g.rect(6.8, 7.3, 2.4, 2.4));
}

// A QR code's three corner squares in a viewfinder.
void drawQrViewfinder(QPainter& painter, const QRectF& box)
{
    const Grid g(box);
    viewfinder(painter, g);
    painter.drawRect(g.rect(4.5, 4.5, 2.5, 2.5));
    painter.drawRect(g.rect(9, 4.5, 2.5, 2.5));
    painter.drawRect(g.rect(4.5, 9, 2.5, 2.5));
    // A QR code has finder squares at three corners, so the lower right one gets a dot instead.
    g.dot(painter, 10.3, 10.3, 0.9);
}

// A key in a viewfinder.
void drawKeyViewfinder(QPainter& painter, const QRectF& box)
{
    const Grid g(box);
    viewfinder(painter, g);
    painter.drawEllipse(g.rect(4, 6, 4, 4));
    // The shaft starts at 8, the right edge of the key's ring, and the next line hangs the bit
    // from it.
    g.line(painter, 8, 8, 12, 8);
    g.line(painter, 11, 8, 11, 10);
}

// A four-pointed star and a smaller one.
void drawSparkles(QPainter& painter, const QRectF& box)
{
    const Grid g(box);
    // Strokes one star about (x, y) with tips at distance r. Each side is a curve whose control
    // point is the star's centre, which pulls the side inward: its middle lies only r / 4 from the
    // centre on each axis.
    const auto star = [&](double x, double y, double r) {
        QPainterPath path;
        path.moveTo(g.at(x, y - r));
        path.quadTo(g.at(x, y), g.at(x + r, y));
        path.quadTo(g.at(x, y), g.at(x, y + r));
        path.quadTo(g.at(x, y), g.at(x - r, y));
        path.quadTo(g.at(x, y), g.at(x, y - r));
        painter.drawPath(path);
    };
    // The tips of the large star reach 1 and 12 across and 3.5 and 14.5 down; the small one fills
    // the free corner at the upper right.
    star(6.5, 9, 5.5);
    star(12.5, 3.5, 2.5);
}

// A stopwatch: a face, its button and a hand.
void drawTimer(QPainter& painter, const QRectF& box)
{
    const Grid g(box);
    painter.drawEllipse(g.rect(2.5, 3.5, 11, 11));
    g.line(painter, 6.5, 1.5, 9.5, 1.5);
    g.line(painter, 8, 1.5, 8, 3.5);
    // The hand starts at (8, 9), the centre of the face, which is 1 unit below the centre of the
    // box to make room for the button.
    g.line(painter, 8, 9, 10.5, 6.5);
}

// A square open at its upper right and a pencil writing into it.
void drawSquarePencil(QPainter& painter, const QRectF& box)
{
    const Grid g(box);
    // The outline runs from the top edge round the left and the bottom and stops at (13.5, 8), so
    // the corner where the pencil lies stays open.
    g.polyline(painter, { { 8, 2.5 }, { 2, 2.5 }, { 2, 14 }, { 13.5, 14 }, { 13.5, 8 } });
    g.polygon(painter, { { 6.5, 10 }, { 7, 8 }, { 12.5, 2.5 }, { 14, 4 }, { 8.5, 9.5 } });
}

// A clipboard: the board and its clip.
void clipboard(QPainter& painter, const Grid& g)
{
    painter.drawRoundedRect(g.rect(2.5, 2.5, 11, 12.5), 1.5 * g.u, 1.5 * g.u);
    // The clip runs from 1 to 4 units and straddles the board's top edge at 2.5.
    painter.drawRoundedRect(g.rect(5.5, 1, 5, 3), 0.8 * g.u, 0.8 * g.u);
}

// A sheet on a clipboard.
void drawDocOnClipboard(QPainter& painter, const QRectF& box)
{
    const Grid g(box);
    clipboard(painter, g);
    painter.drawRect(g.rect(5.5, 6.5, 5, 6));
}

// A list on a clipboard.
void drawListClipboard(QPainter& painter, const QRectF& box)
{
    const Grid g(box);
    clipboard(painter, g);
    for (int i = 0; i < 3; ++i) {
        // The rows fall at 7, 9.6 and 12.2 units, below the clip and above the board's edge at 15.
        const double y = 7 + 2.6 * i;
        g.dot(painter, 5.5, y, 0.7);
        g.line(painter, 7.5, y, 11, y);
    }
}

// A sheet of text with a plus at its lower right.
void drawNoteBadgePlus(QPainter& painter, const QRectF& box)
{
    const Grid g(box);
    // The sheet's outline stops at (11, 7) and begins at (9, 13.5), leaving its lower right open
    // for the plus centred at (12, 12.25).
    g.polyline(painter, { { 9, 13.5 }, { 2, 13.5 }, { 2, 1.5 }, { 11, 1.5 }, { 11, 7 } });
    g.line(painter, 4.5, 5, 8.5, 5);
    g.line(painter, 4.5, 8, 8.5, 8);
    g.line(painter, 12, 9.5, 12, 15);
    g.line(painter, 9.25, 12.25, 14.75, 12.25);
}

// An arrow down into a tray.
void drawArrowDownTray(QPainter& painter, const QRectF& box)
{
    const Grid g(box);
    g.polyline(painter, { { 2.5, 9 }, { 2.5, 14 }, { 13.5, 14 }, { 13.5, 9 } });
    g.line(painter, 8, 1.5, 8, 10);
    // The head's corner is the shaft's lower end, (8, 10), and stays clear of the tray's floor at
    // 14.
    g.polyline(painter, { { 5, 7 }, { 8, 10 }, { 11, 7 } });
}

// Two links of a chain, across.
void drawLink(QPainter& painter, const QRectF& box)
{
    const Grid g(box);
    painter.save();
    // Moves the origin to the middle of the box and turns the axes 45 degrees counterclockwise, so
    // the links can be laid out as level shapes. From here coordinates are relative to the centre;
    // the grid's own methods would add the box's offset a second time.
    painter.translate(g.at(8, 8));
    painter.rotate(-45);
    const double u = g.u;
    // The links run from -7 to 1 and from -1 to 7, so they overlap by 2 units about the centre.
    painter.drawRoundedRect(QRectF(-7 * u, -2.5 * u, 8 * u, 5 * u), 2.5 * u, 2.5 * u);
    painter.drawRoundedRect(QRectF(-1 * u, -2.5 * u, 8 * u, 5 * u), 2.5 * u, 2.5 * u);
    painter.restore();
}

// A ribbon bookmark.
void drawBookmark(QPainter& painter, const QRectF& box)
{
    Grid(box).polygon(painter, { { 4, 1.5 }, { 12, 1.5 }, { 12, 14.5 }, { 8, 11 }, { 4, 14.5 } });
}

// Nine squares.
void drawGrid(QPainter& painter, const QRectF& box)
{
    const Grid g(box);
    // Squares of 3.2 units at steps of 4.6 start at 1.5, 6.1 and 10.7 and end at 13.9.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            painter.drawRect(g.rect(1.5 + 4.6 * column, 1.5 + 4.6 * row, 3.2, 3.2));
}

// A window with its title bar.
void drawWindow(QPainter& painter, const QRectF& box)
{
    const Grid g(box);
    painter.drawRoundedRect(g.rect(1.5, 2.5, 13, 11), 1.5 * g.u, 1.5 * g.u);
    g.line(painter, 1.5, 5.5, 14.5, 5.5);
    // The dots sit at 4, halfway between the frame's top at 2.5 and the title bar's line at 5.5.
    g.dot(painter, 3.5, 4, 0.6);
    g.dot(painter, 5.3, 4, 0.6);
}

// A life buoy: two rings and the bands between them.
void drawLifebuoy(QPainter& painter, const QRectF& box)
{
    const Grid g(box);
    painter.drawEllipse(g.rect(1.5, 1.5, 13, 13));
    painter.drawEllipse(g.rect(5, 5, 6, 6));
    // The bands follow the diagonals from ring to ring. The outer radius of 6.5 gives 8 - 6.5 *
    // 0.707 = 3.4 and the inner radius of 3 gives 8 - 3 * 0.707 = 5.9; a change to either ring has
    // to be carried over here.
    g.line(painter, 3.4, 3.4, 5.9, 5.9);
    g.line(painter, 12.6, 3.4, 10.1, 5.9);
    g.line(painter, 3.4, 12.6, 5.9, 10.1);
    g.line(painter, 12.6, 12.6, 10.1, 10.1);
}

// An ant: head, thorax and abdomen, legs and feelers.
void drawAnt(QPainter& painter, const QRectF& box)
{
    const Grid g(box);
    painter.drawEllipse(g.rect(6.5, 2.5, 3, 2.6));
    painter.drawEllipse(g.rect(6.8, 5.6, 2.4, 3.2));
    painter.drawEllipse(g.rect(5.5, 9.2, 5, 5.6));
    g.polyline(painter, { { 7, 2.8 }, { 6, 1 }, { 4.5, 1 } });
    g.polyline(painter, { { 9, 2.8 }, { 10, 1 }, { 11.5, 1 } });
    // The legs leave the thorax at its middle height, 7.2, and fan out. Their outer ends
    // exaggerate the distance from that height: 5.8 ends at 5.8 - 1.4 * 1.5 = 3.7, 7.2 stays level
    // and 8.6 ends at 10.7.
    for (const double y : { 5.8, 7.2, 8.6 }) {
        g.line(painter, 6.8, 7.2, 2.5, y + (y - 7.2) * 1.5);
        g.line(painter, 9.2, 7.2, 13.5, y + (y - 7.2) * 1.5);
    }
}

// A sheet with its corner folded, as a path on the grid.
QPainterPath sheet(const Grid& g)
{
    QPainterPath path;
    path.moveTo(g.at(3, 1.5));
    path.lineTo(g.at(9.5, 1.5));
    path.lineTo(g.at(13, 5));
    path.lineTo(g.at(13, 14.5));
    path.lineTo(g.at(3, 14.5));
    path.closeSubpath();
    // The fold is a second, open part of the path. Its two lines meet at (9.5, 5), and together
    // with the slanted edge of the sheet they form the folded triangle.
    path.moveTo(g.at(9.5, 1.5));
    path.lineTo(g.at(9.5, 5));
    path.lineTo(g.at(13, 5));
    return path;
}

// A sheet with its corner folded.
void drawDoc(QPainter& painter, const QRectF& box)
{
    painter.drawPath(sheet(Grid(box)));
}

// A folded sheet with lines of text.
void drawDocText(QPainter& painter, const QRectF& box)
{
    const Grid g(box);
    painter.drawPath(sheet(g));
    // The lines start at 8, below the fold, which ends at 5.
    for (const double y : { 8.0, 10.25, 12.5 })
        g.line(painter, 5.5, y, 10.5, y);
}

// The euro sign.
void drawEuro(QPainter& painter, const QRectF& box)
{
    const Grid g(box);
    // The arc runs from 50 degrees through 260 to 310, leaving an opening of 100 degrees centred
    // on the right. The two bars lie 1.2 units above and below its middle at 8 and reach past its
    // left edge.
    painter.drawArc(g.rect(3.5, 2, 11, 12), 50 * 16, 260 * 16);
    g.line(painter, 2, 6.8, 9.5, 6.8);
    g.line(painter, 2, 9.2, 9.5, 9.2);
}

// A chip with its pins.
void drawCpu(QPainter& painter, const QRectF& box)
{
    const Grid g(box);
    painter.drawRoundedRect(g.rect(3.5, 3.5, 9, 9), g.u, g.u);
    painter.drawRect(g.rect(6, 6, 4, 4));
    // One value serves the four sides: it is the x of the pins above and below and the y of those
    // at the left and right. The pins end on the chip's edges at 3.5 and 12.5.
    for (const double at : { 5.5, 8.0, 10.5 }) {
        g.line(painter, at, 1, at, 3.5);
        g.line(painter, at, 12.5, at, 15);
        g.line(painter, 1, at, 3.5, at);
        g.line(painter, 12.5, at, 15, at);
    }
}

// Lines of text aligned on the left.
void drawTextLeft(QPainter& painter, const QRectF& box)
{
    const Grid g(box);
    // The right ends of the lines; the loop below reads four, so its bound and this list have to
    // change together.
    const double ends[] = { 14, 10, 13, 8 };
    for (int i = 0; i < 4; ++i)
        g.line(painter, 2, 3 + 3.3 * i, ends[i], 3 + 3.3 * i);
}

// A picture: its frame, a hill and the sun.
void drawPhoto(QPainter& painter, const QRectF& box)
{
    const Grid g(box);
    painter.drawRoundedRect(g.rect(1.5, 2.5, 13, 11), 1.5 * g.u, 1.5 * g.u);
    // The hill's line starts and ends on the frame's sides, at 1.5 and 14.5.
    g.polyline(painter, { { 1.5, 12 }, { 6, 7.5 }, { 9, 10.5 }, { 11, 8.5 }, { 14.5, 12 } });
    painter.drawEllipse(g.rect(9.5, 4.5, 2.4, 2.4));
}

// An arrow turning back forward, in a ring.
void drawUturnForwardCircle(QPainter& painter, const QRectF& box)
{
    const Grid g(box);
    painter.drawEllipse(g.rect(1.5, 1.5, 13, 13));
    QPainterPath turn;
    turn.moveTo(g.at(10.5, 6.5));
    turn.lineTo(g.at(7, 6.5));
    // Unlike drawArc, arcTo takes whole degrees. At 90 degrees the arc begins at the top of its
    // box, (7, 6.5), just where the line before it ended, so no extra joining line appears. It
    // then turns round the left side to (7, 11.5).
    turn.arcTo(g.rect(4.5, 6.5, 5, 5), 90, 180);
    painter.drawPath(turn);
    g.polyline(painter, { { 9, 4.8 }, { 10.7, 6.5 }, { 9, 8.2 } });
}

// A keyboard: its case, rows of keys and the space bar.
void drawKeyboard(QPainter& painter, const QRectF& box)
{
    const Grid g(box);
    painter.drawRoundedRect(g.rect(1, 3.5, 14, 9), 1.5 * g.u, 1.5 * g.u);
    for (int column = 0; column < 5; ++column) {
        // The keys' columns fall at 3.6, 5.8, 8, 10.2 and 12.4 units, evenly about the middle.
        g.dot(painter, 3.6 + 2.2 * column, 6, 0.6);
        g.dot(painter, 3.6 + 2.2 * column, 8, 0.6);
    }
    g.line(painter, 5, 10.3, 11, 10.3);
}

// A text cursor, the I-beam.
void drawTextCursor(QPainter& painter, const QRectF& box)
{
    const Grid g(box);
    g.line(painter, 8, 2.5, 8, 13.5);
    g.polyline(painter, { { 5.5, 1.5 }, { 8, 2.5 }, { 10.5, 1.5 } });
    g.polyline(painter, { { 5.5, 14.5 }, { 8, 13.5 }, { 10.5, 14.5 } });
}

// A terminal: its frame, a prompt and the cursor.
void drawTerminal(QPainter& painter, const QRectF& box)
{
    const Grid g(box);
    painter.drawRoundedRect(g.rect(1.5, 2.5, 13, 11), 1.5 * g.u, 1.5 * g.u);
    g.polyline(painter, { { 4, 5.5 }, { 6.5, 8 }, { 4, 10.5 } });
    g.line(painter, 8, 10.5, 11.5, 10.5);
}

// A microphone on its stand.
void drawMic(QPainter& painter, const QRectF& box)
{
    const Grid g(box);
    painter.drawRoundedRect(g.rect(5.5, 1.5, 5, 8.5), 2.5 * g.u, 2.5 * g.u);
    // Starting at 180 degrees and sweeping 180 gives the lower half of the ellipse. It bottoms out
    // at (8, 12.5), where the stand's stem begins.
    painter.drawArc(g.rect(3, 4, 10, 8.5), 180 * 16, 180 * 16);
    g.line(painter, 8, 12.5, 8, 14.5);
    g.line(painter, 5.5, 14.5, 10.5, 14.5);
}

// A camera: its body, the viewfinder's bump and the lens.
void drawCamera(QPainter& painter, const QRectF& box)
{
    const Grid g(box);
    painter.drawRoundedRect(g.rect(1.5, 4.5, 13, 9), 1.5 * g.u, 1.5 * g.u);
    // The bump is open below because it ends on the body's top edge at 4.5.
    g.polyline(painter, { { 5, 4.5 }, { 6, 2.5 }, { 10, 2.5 }, { 11, 4.5 } });
    painter.drawEllipse(g.rect(5.5, 6.5, 5, 5));
}

// A wrench and a screwdriver, crossed.
void drawTools(QPainter& painter, const QRectF& box)
{
    const Grid g(box);
    g.line(painter, 2.5, 13.5, 9.5, 6.5);
    // The wrench's jaw starts at -120 degrees, which is 240, and sweeps 300 to 180. The gap left
    // faces the lower left, where the handle arrives at (9.5, 6.5).
    painter.drawArc(g.rect(9, 1.5, 5.5, 5.5), -120 * 16, 300 * 16);
    g.line(painter, 3, 3, 9, 9);
    painter.drawRoundedRect(g.rect(9.3, 9.3, 3.2, 3.2), 0.5 * g.u, 0.5 * g.u);
    g.line(painter, 12.5, 12.5, 14, 14);
}

// A gear: a ring with its teeth and its hub.
void drawGear(QPainter& painter, const QRectF& box)
{
    const Grid g(box);
    painter.drawEllipse(g.rect(3.5, 3.5, 9, 9));
    painter.drawEllipse(g.rect(6.5, 6.5, 3, 3));
    for (int i = 0; i < 8; ++i) {
        // Eight teeth stand 45 degrees apart, from the ring's radius of 4.5 out to 6.5. The first
        // runs from (12.5, 8) to (14.5, 8).
        const double angle = i * M_PI / 4;
        g.line(painter, 8 + 4.5 * std::cos(angle), 8 + 4.5 * std::sin(angle),
            8 + 6.5 * std::cos(angle), 8 + 6.5 * std::sin(angle));
    }
}

// Three sliders, their knobs at different places.
void drawSliders(QPainter& painter, const QRectF& box)
{
    const Grid g(box);
    const double knobs[] = { 10.5, 5, 9 };
    for (int i = 0; i < 3; ++i) {
        const double y = 3.5 + 4.5 * i;
        g.line(painter, 1.5, y, 14.5, y);
        // The knob is drawn after its line and is filled, so it covers the line there.
        g.dot(painter, knobs[i], y, 1.6);
    }
}

// The table is built on the first call and the same constant object is returned afterwards, so
// iterators into it stay valid. A new symbol needs a row here, or icon() returns a null icon for
// it. Several symbols may share a theme name or a drawing, as the two bells do.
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
        // The launcher's rows.
        { u"circle"_s, { u"draw-circle"_s, &drawCircle } },
        { u"app"_s, { u"application-x-executable"_s, &drawApp } },
        { u"exclamationmark.circle"_s, { u"emblem-important"_s, &drawExclamationCircle } },
        { u"bubble.left.and.text.bubble.right"_s, { u"chat-message-new"_s, &drawBubblesText } },
        { u"bubble.left.and.bubble.right"_s, { u"internet-group-chat"_s, &drawBubbles } },
        { u"camera.viewfinder"_s, { u"applets-screenshooter"_s, &drawCameraViewfinder } },
        { u"qrcode.viewfinder"_s, { u"view-barcode-qr"_s, &drawQrViewfinder } },
        { u"key.viewfinder"_s, { u"dialog-password"_s, &drawKeyViewfinder } },
        { u"sparkles"_s, { u"tools-wizard"_s, &drawSparkles } },
        { u"timer"_s, { u"chronometer"_s, &drawTimer } },
        { u"square.and.pencil"_s, { u"document-new"_s, &drawSquarePencil } },
        { u"doc.on.clipboard"_s, { u"edit-paste"_s, &drawDocOnClipboard } },
        { u"list.clipboard"_s, { u"klipper"_s, &drawListClipboard } },
        { u"note.text.badge.plus"_s, { u"list-add"_s, &drawNoteBadgePlus } },
        { u"plus"_s, { u"list-add"_s, &drawPlus } },
        { u"square.and.arrow.down"_s, { u"document-import"_s, &drawArrowDownTray } },
        { u"link"_s, { u"insert-link"_s, &drawLink } },
        { u"bookmark"_s, { u"bookmark-new"_s, &drawBookmark } },
        { u"square.grid.3x3"_s, { u"view-grid"_s, &drawGrid } },
        { u"macwindow"_s, { u"window-new"_s, &drawWindow } },
        { u"lifepreserver"_s, { u"help-browser"_s, &drawLifebuoy } },
        { u"ant"_s, { u"tools-report-bug"_s, &drawAnt } },
        { u"doc.text"_s, { u"x-office-document"_s, &drawDocText } },
        { u"doc"_s, { u"text-x-generic"_s, &drawDoc } },
        { u"eurosign"_s, { u"money"_s, &drawEuro } },
        { u"cpu"_s, { u"cpu"_s, &drawCpu } },
        { u"text.alignleft"_s, { u"format-justify-left"_s, &drawTextLeft } },
        { u"photo"_s, { u"image-x-generic"_s, &drawPhoto } },
        { u"arrow.uturn.forward.circle"_s, { u"document-open-recent"_s, &drawUturnForwardCircle } },
        { u"keyboard"_s, { u"input-keyboard"_s, &drawKeyboard } },
        { u"text.cursor"_s, { u"insert-text"_s, &drawTextCursor } },
        { u"terminal"_s, { u"utilities-terminal"_s, &drawTerminal } },
        // The hub's note kinds.
        { u"mic"_s, { u"audio-input-microphone"_s, &drawMic } },
        { u"camera"_s, { u"camera-photo"_s, &drawCamera } },
        { u"wrench.and.screwdriver"_s, { u"applications-engineering"_s, &drawTools } },
        // The settings' tabs.
        { u"gearshape"_s, { u"preferences-system"_s, &drawGear } },
        { u"slider.horizontal.3"_s, { u"preferences-other"_s, &drawSliders } },
    };
    return symbols;
}

// A drawing as an icon, drawn afresh at each size asked so that small marks stay sharp.
class DrawnEngine final : public QIconEngine {
public:
    using Draw = void (*)(QPainter& painter, const QRectF& box);
    // Keeps the drawing and the colour and renders nothing yet; the size is known only when the
    // icon is painted.
    DrawnEngine(Draw draw, const QColor& color)
        : m_draw(draw)
        , m_color(color)
    {
    }

    // The mode and the state are ignored, so a disabled or selected icon gets the same drawing in
    // the same colour.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        // Takes the largest square that fits and centres it. A rectangle of 24 by 16 at the origin
        // gives a side of 16 and a box starting at x = 4. Dividing by 2.0 keeps half pixels when
        // the difference is odd.
        const int side = std::min(rect.width(), rect.height());
        const QRectF box(rect.x() + (rect.width() - side) / 2.0,
            rect.y() + (rect.height() - side) / 2.0, side, side);
        // The painter belongs to the caller. The pair of save and restore undoes the pen, the
        // brush and the render hint set here, as well as the brush that some drawings set
        // themselves.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The stroke is 1.4 grid units wide and grows with the icon: 1.4 pixels at a side of 16,
        // 2.8 at 32.
        painter->setPen(QPen(m_color, side / 16.0 * 1.4));
        // Clears a brush the caller may have set, which would otherwise fill the outlined shapes.
        painter->setBrush(Qt::NoBrush);
        m_draw(*painter, box);
        painter->restore();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap drawn(size);
        // A new pixmap's contents are undefined, so it has to be cleared before the drawing goes
        // on top.
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return drawn;
    }
    // The copy is a new engine that the caller owns; the pointer and the colour are all it needs.
    QIconEngine* clone() const override { return new DrawnEngine(m_draw, m_color); }
    // The key names the kind of engine: it is the same whatever the symbol or colour, so it cannot
    // tell two drawings apart.
    QString key() const override { return QStringLiteral("TavioDrawnSymbol"); }

private:
    Draw m_draw;
    QColor m_color;
};

} // namespace

namespace Symbols {

// For a symbol that is not in the table, the lookup yields a default row and so an empty name.
QString themeName(const QString& symbol)
{
    return table().value(symbol).themeName;
}

// The colour applies only to the drawn fallback; an icon found in the theme keeps its own colours.
// An unknown symbol gives a null icon.
QIcon icon(const QString& symbol, const QColor& color)
{
    const auto found = table().constFind(symbol);
    if (found == table().cend())
        return {};
    // The theme is asked first because fromTheme alone would give a null icon for a missing name
    // instead of leading on to the drawing.
    if (QIcon::hasThemeIcon(found->themeName))
        return QIcon::fromTheme(found->themeName);
    // QIcon takes ownership of the engine, so it is not deleted here.
    return QIcon(new DrawnEngine(found->draw, color));
}

QIcon fileIcon(const QString& path)
{
    // By the name only: a row must not wait on reading the file.
    static const QMimeDatabase types;
    // Matching by extension leaves the file's contents unread, so the file need not even exist. A
    // name with no known extension gets the default type for binary data.
    const QMimeType type = types.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    // The specific icon is tried before the generic one: for notes.txt that is text-plain, then
    // text-x-generic.
    for (const QString& name : { type.iconName(), type.genericIconName() })
        if (!name.isEmpty() && QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    // With neither name in the theme the icon is null, and there is no drawn fallback as there is
    // for symbols.
    return {};
}

} // namespace Symbols
