// The LED face: each mood's colour and shapes, the open mouth, the glow and the grid.
#include "Tavio/Notch/AvatarView.h"

#include "support/TestMain.h"

#include <QImage>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QColor moodColor(Mood mood)
{
    const MoodColor c = color(mood);
    return QColor(c.red, c.green, c.blue);
}

// A pixel between the grid's lines (every third column and row is a line at scale 1) next to
// the point.
QPoint betweenLines(QPointF point)
{
    QPoint p = point.toPoint();
    while (p.x() % 3 != 2)
        ++p.rx();
    while (p.y() % 3 != 2)
        ++p.ry();
    return p;
}

bool lit(const QImage& image, QPoint p, const QColor& color)
{
    const QColor seen = image.pixelColor(p);
    return seen.alpha() == 255 && qAbs(seen.red() - color.red()) <= 2
        && qAbs(seen.green() - color.green()) <= 2 && qAbs(seen.blue() - color.blue()) <= 2;
}

} // namespace

class AvatarViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eyesInTheMoodsColour_data()
    {
        QTest::addColumn<Mood>("mood");
        for (Mood mood : allMoods())
            QTest::newRow(qPrintable(toString(mood))) << mood;
    }
    void eyesInTheMoodsColour()
    {
        QFETCH(Mood, mood);
        AvatarView face(mood);
        QCOMPARE(face.size(), QSize(200, 120));
        const QImage image = face.grab().toImage();
        const FaceGeometry g = ::geometry(mood);
        // Away from the lids: below a lid over the top, above one rising from below.
        const double y = g.eyeY + g.eyeHeight * (g.lid == 1 ? 0.7 : 0.2);
        for (double x : { g.leftEyeX, g.rightEyeX }) {
            const QPoint p = betweenLines(QPointF(x + g.eyeWidth / 2 - 1, y));
            QVERIFY2(lit(image, p, moodColor(mood)),
                qPrintable(u"%1,%2 is %3"_s.arg(p.x()).arg(p.y()).arg(
                    image.pixelColor(p).name(QColor::HexArgb))));
            // The grid's lines stay dark over the eye.
            QCOMPARE(image.pixelColor(p - QPoint(2, 0)).value(), 0);
        }
        // Nothing of the face outside its frame; the corner stays dark.
        QVERIFY(!lit(image, QPoint(2, 2), moodColor(mood)));
        QCOMPARE(face.accessibleName(), caption(mood) + u", "_s + statusLine(mood));
    }

    void openMouthIsARing()
    {
        // On the ring's top, inside the smile's curve.
        const QPoint ring = betweenLines(QPointF(99, 84));
        for (Mood mood : { Mood::idle, Mood::sleep }) {
            AvatarView face(mood);
            QVERIFY(!lit(face.grab().toImage(), ring, moodColor(mood)));
            face.setMouthOpen(true);
            QVERIFY(lit(face.grab().toImage(), ring, moodColor(mood)));
        }
    }

    void sleepShowsTheMark()
    {
        AvatarView sleeping(Mood::sleep);
        AvatarView idle(Mood::idle);
        const auto litInCorner = [](const QImage& image, const QColor& color) {
            int count = 0;
            for (int y = 6; y < 34; ++y)
                for (int x = 160; x < 182; ++x)
                    count += lit(image, QPoint(x, y), color) ? 1 : 0;
            return count;
        };
        QVERIFY(litInCorner(sleeping.grab().toImage(), moodColor(Mood::sleep)) > 5);
        QCOMPARE(litInCorner(idle.grab().toImage(), moodColor(Mood::idle)), 0);
    }

    void glowOnlyFromTheThreshold()
    {
        const FaceGeometry g = ::geometry(Mood::idle);
        for (double scale : { 1.0, 0.3 }) {
            AvatarView face(Mood::idle, scale);
            QCOMPARE(face.size(), QSize(qCeil(200 * scale), qCeil(120 * scale)));
            const QImage image
                = face.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QCOMPARE(face.gridPitch(), std::max(3 * scale, 1.5));
            // Just left of the eye: the grid's lines are black, a glow is the mood's amber.
            int glowing = 0;
            for (double dx : { -3.0, -2.0, -1.0 })
                for (int dy = 0; dy < 6; ++dy) {
                    const QPoint p(
                        qFloor((g.leftEyeX + dx) * scale), qFloor((g.eyeY + 20) * scale) + dy);
                    glowing = std::max(glowing, qRed(image.pixel(p)));
                }
            if (scale >= AvatarView::glowScale)
                QVERIFY(glowing > 40);
            else
                QCOMPARE(glowing, 0);
        }
    }
};

TAVIO_TEST(AvatarViewTest)
#include "AvatarViewTest.moc"
