// The LED face: each mood's colour and shapes, the open mouth, the glow and the grid.
#include "Tavio/Notch/AvatarView.h"

#include "Base/Scheduler.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include <QSignalSpy>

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

// A shown face whose life waits on a test clock and draws its chances from a list, in order.
struct LifeRig {
    TestClock clock;
    Scheduler waits { clock };
    QList<double> chances;
    AvatarView face;

    explicit LifeRig(Mood mood, QList<double> given)
        : chances(std::move(given))
        , face(mood, 0.5)
    {
        face.setLife(waits, [this] { return chances.isEmpty() ? 0.99 : chances.takeFirst(); });
        face.show();
    }
    void advance(qint64 ms)
    {
        clock.advance(ms);
        waits.runDue();
    }
};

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

    void effectiveGeometry_data()
    {
        QTest::addColumn<Mood>("mood");
        QTest::addColumn<bool>("blinking");
        QTest::addColumn<double>("look");
        QTest::addColumn<bool>("mouthOpen");
        QTest::addColumn<QList<double>>("numbers"); // leftX, rightX, eyeY, eyeHeight
        QTest::addColumn<int>("mouth");
        QTest::addColumn<int>("lid");
        QTest::newRow("idle") << Mood::idle << false << 0.0 << false
                              << QList<double> { 44, 120, 16, 58 } << 0 << 0;
        QTest::newRow("idle, looking left")
            << Mood::idle << false << -6.0 << false << QList<double> { 38, 114, 16, 58 } << 0 << 0;
        QTest::newRow("think blinking: the blink's whole face")
            << Mood::think << true << 0.0 << false << QList<double> { 44, 120, 44, 8 } << 0 << 0;
        QTest::newRow("rec blinking loses its lids")
            << Mood::rec << true << 6.0 << false << QList<double> { 50, 126, 44, 8 } << 0 << 0;
        QTest::newRow("happy does not blink nor look")
            << Mood::happy << true << 6.0 << false << QList<double> { 44, 120, 16, 58 } << 1 << 2;
        QTest::newRow("sleep: slits, no mouth")
            << Mood::sleep << true << 6.0 << false << QList<double> { 44, 120, 50, 6 } << 4 << 0;
        QTest::newRow("sleep with the mouth open: the ring")
            << Mood::sleep << false << 0.0 << true << QList<double> { 44, 120, 50, 6 } << 3 << 0;
        QTest::newRow("think speaking")
            << Mood::think << false << 0.0 << true << QList<double> { 54, 128, 8, 48 } << 3 << 0;
    }
    void effectiveGeometry()
    {
        QFETCH(Mood, mood);
        QFETCH(bool, blinking);
        QFETCH(double, look);
        QFETCH(bool, mouthOpen);
        QFETCH(QList<double>, numbers);
        QFETCH(int, mouth);
        QFETCH(int, lid);
        const FaceGeometry g = AvatarView::effectiveGeometry(mood, blinking, look, mouthOpen);
        QCOMPARE((QList<double> { g.leftEyeX, g.rightEyeX, g.eyeY, g.eyeHeight }), numbers);
        QCOMPARE(int(g.mouth), mouth);
        QCOMPARE(int(g.lid), lid);
        QCOMPARE(g.sleepMark, mood == Mood::sleep);
    }

    void gridPitchAndGlowThreshold()
    {
        QCOMPARE(AvatarView(Mood::idle, 0.16).gridPitch(), 1.5);
        QCOMPARE(AvatarView(Mood::idle, 0.6).gridPitch(), 3 * 0.6);
        AvatarView face(Mood::idle, 0.5);
        QCOMPARE(face.grid()->objectName(), u"ledGrid"_s);
        QCOMPARE(face.grid()->size(), face.size());
        QVERIFY(face.grid()->testAttribute(Qt::WA_TransparentForMouseEvents));
        // The grid's bars are a third of the pitch; nothing for a pitch that is no length.
        QVERIFY(LEDGrid::path(QSizeF(10, 10), 0).isEmpty());
        QVERIFY(LEDGrid::path(QSizeF(10, 10), 3).contains(QPointF(0.5, 5)));
        QVERIFY(!LEDGrid::path(QSizeF(10, 10), 3).contains(QPointF(2, 2)));
    }

    void blinkThenDoubleBlinkThenGlance()
    {
        // Rest 3 s + 0.5 × 4 s, a second blink, a glance to the left held 900 ms.
        LifeRig r(Mood::idle, { 0.5, 0.1, 0.1, 0.2, 0.0, 0.99, 0.99 });
        QSignalSpy blinks(&r.face, &AvatarView::blinked);
        QVERIFY(r.face.living());
        r.advance(4999);
        QCOMPARE(blinks.count(), 0);
        r.advance(1);
        QCOMPARE(blinks.count(), 1);
        QVERIFY(r.face.blinking());
        r.advance(AvatarView::closedMs);
        QVERIFY(!r.face.blinking());
        r.advance(AvatarView::openedMs);
        r.advance(AvatarView::secondBlinkMs);
        QCOMPARE(blinks.count(), 2);
        r.advance(AvatarView::closedMs);
        r.advance(AvatarView::openedMs);
        QVERIFY(!r.face.blinking());
        QCOMPARE(r.face.look(), 0.0);
        r.advance(AvatarView::glanceDelayMs);
        QCOMPARE(r.face.look(), -AvatarView::lookShift);
        // Both eyes move, the mouth does not.
        QTRY_COMPARE(r.face.shownGeometry().leftEyeX, 44 - 6.0);
        QCOMPARE(r.face.shownGeometry().rightEyeX, 120 - 6.0);
        r.advance(AvatarView::leastLookHoldMs);
        QCOMPARE(r.face.look(), 0.0);
        QTRY_COMPARE(r.face.shownGeometry().leftEyeX, 44.0);
        // And again after the next rest: 3 s + 0.99 × 4 s.
        r.advance(6959);
        QCOMPARE(blinks.count(), 2);
        r.advance(1);
        QCOMPARE(blinks.count(), 3);
    }

    void blinkCloseTheEyesOnScreen()
    {
        LifeRig r(Mood::think, { 0.0, 0.99, 0.99 });
        r.advance(AvatarView::leastRestMs);
        QVERIFY(r.face.blinking());
        // Closed, the thinking face takes the blink's smile for a moment.
        QTRY_COMPARE(r.face.shownGeometry().eyeHeight, 8.0);
        QCOMPARE(int(r.face.shownGeometry().mouth), 0);
        r.advance(AvatarView::closedMs);
        QTRY_COMPARE(r.face.shownGeometry().eyeHeight, 48.0);
        QCOMPARE(int(r.face.shownGeometry().mouth), 2);
    }

    void moodChangeMidGlanceRecentres()
    {
        LifeRig r(Mood::idle, { 0.0, 0.99, 0.1, 0.9, 0.99 });
        QSignalSpy looks(&r.face, &AvatarView::looked);
        r.advance(AvatarView::leastRestMs);
        r.advance(AvatarView::closedMs);
        r.advance(AvatarView::openedMs);
        r.advance(AvatarView::glanceDelayMs);
        QCOMPARE(r.face.look(), AvatarView::lookShift);
        QTRY_COMPARE(r.face.shownGeometry().leftEyeX, 50.0);
        r.face.setMood(Mood::listen);
        QCOMPARE(r.face.look(), 0.0);
        QElapsedTimer back;
        back.start();
        QTRY_COMPARE(r.face.shownGeometry().leftEyeX, 40.0);
        QVERIFY(back.elapsed() < 1000);
        QCOMPARE(looks.count(), 1);
        // The new mood has its own life, from its first rest.
        QVERIFY(r.face.living());
    }

    void sleepHasNoLife()
    {
        LifeRig r(Mood::sleep, {});
        QSignalSpy blinks(&r.face, &AvatarView::blinked);
        QVERIFY(!r.face.living());
        r.advance(60000);
        QCOMPARE(blinks.count(), 0);
        QCOMPARE(r.waits.pendingCount(), 0);
        // Hidden, a face has no life either.
        r.face.setMood(Mood::idle);
        QVERIFY(r.face.living());
        r.face.hide();
        QVERIFY(!r.face.living());
        QCOMPARE(r.waits.pendingCount(), 0);
    }

    void moodChangeMovesShapesAndColour()
    {
        AvatarView face(Mood::idle);
        face.show();
        face.setMood(Mood::alert);
        // On the way: neither the old colour nor yet the new one.
        QVERIFY(face.shownColor() != moodColor(Mood::alert) || face.shownGeometry().leftEyeX != 38);
        QTRY_COMPARE(face.shownColor(), moodColor(Mood::alert));
        QTRY_COMPARE(face.shownGeometry(), ::geometry(Mood::alert));
        QVERIFY(lit(face.grab().toImage(), betweenLines(QPointF(38 + 22 - 1, 10 + 12)),
            moodColor(Mood::alert)));
    }
};

TAVIO_TEST(AvatarViewTest)
#include "AvatarViewTest.moc"
