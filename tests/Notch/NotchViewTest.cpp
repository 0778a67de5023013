// The notch view on the offscreen platform: the black shape per state, the face, the slots
// of each state, hover and the face's tap.
#include "../Assistant/AssistantRig.h"

#include "Tavio/Notch/AvatarView.h"
#include "Tavio/Notch/NotchView.h"
#include "Tavio/Tools/ScriptRunner.h"
#include "support/FakePasteboard.h"
#include "support/TestMain.h"

#include <QGuiApplication>
#include <QImage>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct ViewRig {
    AssistantRig rig;
    Assistant& assistant = rig.make();
    FakePasteboard pasteboard;
    ScriptRunner scripts { pasteboard, rig.clock };
    // A 200-point notch beside a 37-point strip, in a view wider and taller than any shape.
    NotchView view { assistant, scripts,
        NotchGeometry { 200, 37, QGuiApplication::primaryScreen() } };

    ViewRig() { view.resize(700, 720); }
};

bool black(const QImage& image, QPoint p)
{
    return image.pixelColor(p) == QColor(0, 0, 0, 255);
}

bool clear(const QImage& image, QPoint p)
{
    return image.pixelColor(p).alpha() == 0;
}

int litPixels(const QImage& image, const QRect& area, const MoodColor& color)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor seen = image.pixelColor(x, y);
            count += seen.alpha() == 255 && qAbs(seen.red() - color.red) < 12
                    && qAbs(seen.green() - color.green) < 12 && qAbs(seen.blue() - color.blue) < 12
                ? 1
                : 0;
        }
    return count;
}

} // namespace

class NotchViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void blackShapePerState_data()
    {
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<bool>("glance");
        QTest::addColumn<double>("height");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("radius");
        QTest::newRow("collapsed") << false << false << 0.0 << QSize(320, 37) << 10;
        QTest::newRow("glance") << false << true << 0.0 << QSize(560, 101) << 10;
        QTest::newRow("expanded") << true << false << 300.0 << QSize(480, 337) << 22;
        QTest::newRow("expanded, short") << true << false << 10.0 << QSize(480, 133) << 22;
        QTest::newRow("expanded, tall") << true << false << 1000.0 << QSize(480, 657) << 22;
        QTest::newRow("expanded over a glance") << true << true << 300.0 << QSize(480, 337) << 22;
    }
    void blackShapePerState()
    {
        QFETCH(bool, expanded);
        QFETCH(bool, glance);
        QFETCH(double, height);
        QFETCH(QSize, size);
        QFETCH(int, radius);
        ViewRig r;
        r.assistant.setNotchHeight(height);
        if (glance)
            r.assistant.receive(note(u"g1"_s, Level::glance, u"Point"_s));
        QCOMPARE(r.assistant.glance().has_value(), glance);
        r.assistant.setExpanded(expanded);

        // Hanging from the top, centred in the room the view has.
        const QRect shape(QPoint((700 - size.width()) / 2, 0), size);
        QCOMPARE(r.view.shapeRect().toRect(), shape);
        const QImage image = r.view.grab().toImage();
        QVERIFY(black(image, QPoint(shape.center().x(), shape.bottom() - 1)));
        QVERIFY(black(image, shape.topLeft()));
        QVERIFY(black(image, shape.topRight()));
        QVERIFY(black(image, QPoint(shape.left() + radius, shape.bottom())));
        // Around it, nothing; the lower corners are rounded.
        QVERIFY(clear(image, shape.topLeft() - QPoint(1, 0)));
        QVERIFY(clear(image, shape.topRight() + QPoint(1, 0)));
        QVERIFY(clear(image, QPoint(shape.center().x(), shape.bottom() + 1)));
        QVERIFY(clear(image, shape.bottomLeft()));
        QVERIFY(clear(image, shape.bottomRight()));

        QCOMPARE(r.view.expandedSlot()->isVisibleTo(&r.view), expanded);
        QCOMPARE(r.view.glanceSlot()->isVisibleTo(&r.view), glance && !expanded);
        // The window is cut to the same outline.
        QVERIFY(r.view.shape().contains(QPointF(shape.center().x(), shape.bottom() - 2)));
        QVERIFY(!r.view.shape().contains(QPointF(shape.left() + 1, shape.bottom() - 1)));
    }

    void faceAtTheRightOfTheStrip()
    {
        ViewRig r;
        AvatarView* face = r.view.face();
        QVERIFY(face);
        // Scaled to the strip: (37 - 8) / 120.
        QCOMPARE(face->scale(), 29.0 / 120);
        const QRect shape = r.view.shapeRect().toRect();
        const QRect faceArea(shape.right() - 59, 0, 60, 37);
        QImage image = r.view.grab().toImage();
        QVERIFY(litPixels(image, faceArea, color(Mood::idle)) > 10);
        QCOMPARE(
            litPixels(image, QRect(shape.left(), 0, shape.width() - 60, 37), color(Mood::idle)), 0);

        // It follows the assistant's mood.
        r.assistant.setPreview(Mood::alert);
        r.assistant.refreshMood();
        QVERIFY(face->mood() == Mood::alert);
        image = r.view.grab().toImage();
        QVERIFY(litPixels(image, faceArea, color(Mood::alert)) > 10);
        QCOMPARE(face->toolTip(), QString());
        QCOMPARE(r.view.findChild<QWidget*>(u"faceArea"_s)->toolTip(),
            u"Ouvrir le lanceur (Alt+Espace)"_s);
    }

    void hoverReachesTheAssistant()
    {
        ViewRig r;
        QEnterEvent enter(QPointF(350, 10), QPointF(350, 10), QPointF(350, 10));
        QCoreApplication::sendEvent(&r.view, &enter);
        r.rig.advance(Assistant::hoverInMs);
        QVERIFY(r.assistant.expanded());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&r.view, &leave);
        r.rig.advance(Assistant::hoverOutMs);
        QVERIFY(!r.assistant.expanded());
    }

    void faceTapRunsTheAction()
    {
        ViewRig r;
        int taps = 0;
        r.assistant.onFaceTap = [&taps] { ++taps; };
        QWidget* faceArea = r.view.findChild<QWidget*>(u"faceArea"_s);
        QVERIFY(faceArea);
        QTest::mouseClick(faceArea, Qt::LeftButton, {}, QPoint(5, 30));
        QCOMPARE(taps, 1);
        QTest::mouseClick(faceArea, Qt::RightButton);
        QTest::mouseClick(
            r.view.findChild<QWidget*>(u"notchStrip"_s), Qt::LeftButton, {}, QPoint(100, 10));
        QCOMPARE(taps, 1);
    }
};

TAVIO_TEST(NotchViewTest)
#include "NotchViewTest.moc"
