// The notch panel's frame: the table of states, the delayed shrink, the height that follows the
// expanded content, and a new view at each install.
#include "../Assistant/AssistantRig.h"

#include "Platform/XcbDisplay.h"
#include "Tavio/Notch/NotchView.h"
#include "Tavio/Shell/NotchPanel.h"
#include "Tavio/Shell/NotchSizer.h"
#include "Tavio/Tools/ScriptRunner.h"
#include "support/FakePasteboard.h"
#include "support/TestMain.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The assistant, a panel and its sizer, installed on the offscreen screen (no notch, a 24-point
// strip: collapsed 240 wide).
struct SizerRig {
    // Later members are built from earlier ones, so the order of declaration matters. The sizer
    // comes last and is therefore destroyed first, while the assistant, the panel and the scripts
    // it was given still exist.
    AssistantRig rig;
    Assistant& assistant = rig.make();
    FakePasteboard pasteboard;
    ScriptRunner scripts { pasteboard, rig.clock };
    XcbDisplay display;
    NotchPanel panel { display };
    NotchSizer sizer { assistant, panel, scripts };

    SizerRig() { sizer.install(); }
    QSize size() const { return panel.size(); }
    // A failed QVERIFY here leaves this helper only; the test that called it is marked as failed
    // but runs on.
    void glance(const QString& id)
    {
        assistant.receive(note(id, Level::glance, u"Point"_s));
        QVERIFY(assistant.notices().glance().has_value());
    }
};

} // namespace

// The first three tests give NotchSizer::frame() a geometry by hand and check the arithmetic
// alone. The others install a sizer through SizerRig, change the assistant's state and read the
// panel's size, with rig.advance() moving the time that the delayed shrink waits for.
class NotchSizerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The height column is the content's alone; the bar's 37 points come on top of it.
    void frameTable_data()
    {
        QTest::addColumn<double>("notch");
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<bool>("glance");
        QTest::addColumn<double>("height");
        QTest::addColumn<QSize>("size");
        // Collapsed, the width is the notch plus 120, so 200 + 120 = 320, at the bar's own height.
        // A glance adds 64 below the bar, 37 + 64 = 101, and is at least 560 wide.
        QTest::newRow("collapsed") << 200.0 << false << false << 0.0 << QSize(320, 37);
        QTest::newRow("glance") << 200.0 << false << true << 0.0 << QSize(560, 101);
        QTest::newRow("expanded") << 200.0 << true << false << 300.0 << QSize(480, 337);
        // The content's height is held between 96 and 620. 50 is raised to 96, giving 37 + 96 =
        // 133, and 900 is cut to 620, giving 37 + 620 = 657.
        QTest::newRow("expanded, short content")
            << 200.0 << true << false << 50.0 << QSize(480, 133);
        QTest::newRow("expanded, tall content")
            << 200.0 << true << false << 900.0 << QSize(480, 657);
        QTest::newRow("expanded wins over the glance")
            << 200.0 << true << true << 300.0 << QSize(480, 337);
        // The collapsed width is a floor for the other two states as well: 500 + 120 = 620 is more
        // than both the glance's 560 and the expanded 480.
        QTest::newRow("wide notch, collapsed") << 500.0 << false << false << 0.0 << QSize(620, 37);
        QTest::newRow("wide notch, glance") << 500.0 << false << true << 0.0 << QSize(620, 101);
        QTest::newRow("wide notch, expanded") << 500.0 << true << false << 300.0 << QSize(620, 337);
        // A notch of 440 makes the collapsed width equal to the glance's least one, 440 + 120 =
        // 560. 442 is just past that point and gives 562.
        QTest::newRow("notch wider than 440, glance")
            << 442.0 << false << true << 0.0 << QSize(562, 101);
        QTest::newRow("content of 1000") << 200.0 << true << false << 1000.0 << QSize(480, 657);
        QTest::newRow("content of 1000 over a glance")
            << 200.0 << true << true << 1000.0 << QSize(480, 657);
    }
    void frameTable()
    {
        QFETCH(double, notch);
        QFETCH(bool, expanded);
        QFETCH(bool, glance);
        QFETCH(double, height);
        QFETCH(QSize, size);
        QScreen* screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        const QRect frame
            = NotchSizer::frame(NotchGeometry { notch, 37, screen }, expanded, glance, height);
        QCOMPARE(frame.size(), size);
        // Centred on the screen's full geometry, hanging from its top edge.
        const QRect full = screen->geometry();
        QCOMPARE(frame.top(), full.top());
        // Both centres are compared doubled, which avoids halving an integer. On a screen 800 wide
        // starting at 0, a frame of 480 must start at 160: 2 * 160 + 480 = 800.
        QCOMPARE(frame.left() * 2 + frame.width(), full.left() * 2 + full.width());
    }

    void noNotchUnderAThinBar()
    {
        // What a 22-point bar gives, a 24-point strip: 240 wide collapsed.
        QScreen* screen = QGuiApplication::primaryScreen();
        // The same sums with a smaller notch and bar: 120 + 120 = 240 collapsed, and 24 + 64 = 88
        // high with a glance.
        const NotchGeometry thin { 120, 24, screen };
        QCOMPARE(NotchSizer::frame(thin, false, false, 0).size(), QSize(240, 24));
        QCOMPARE(NotchSizer::frame(thin, false, true, 0).size(), QSize(560, 88));
        // The screen's own strip is never thinner.
        QVERIFY(NotchGeometry::of(*screen).barHeight >= 24);
        QCOMPARE(NotchGeometry::of(*screen).notchWidth, 120.0);
    }

    void glanceWithWideButtonsWidens()
    {
        // Beyond the least 560 only when the buttons need it; expanded ignores it.
        QScreen* screen = QGuiApplication::primaryScreen();
        const NotchGeometry geo { 200, 37, screen };
        QCOMPARE(NotchSizer::frame(geo, false, true, 0, 500).width(), 560);
        // The width is rounded up, since the nearest integer, 700, would fall 0.4 short of what
        // the buttons need.
        QCOMPARE(NotchSizer::frame(geo, false, true, 0, 700.4).width(), 701);
        QCOMPARE(NotchSizer::frame(geo, true, true, 0, 700).width(), 480);
    }

    void installShowsTheCollapsedPanel()
    {
        SizerRig s;
        QVERIFY(s.sizer.geometry().has_value());
        QCOMPARE(s.sizer.geometry()->notchWidth, 120.0);
        QVERIFY(s.sizer.geometry()->barHeight >= 24);
        QVERIFY(s.panel.isVisible());
        QCOMPARE(s.panel.geometry(), NotchSizer::frame(*s.sizer.geometry(), false, false, 0));
        QCOMPARE(s.panel.content(), s.sizer.view());
        QCOMPARE(s.sizer.view()->size(), s.panel.size());

        // Each install (a change of the screens) puts a new view in, for the state of now.
        QPointer<NotchView> first = s.sizer.view();
        s.assistant.setNotchHeight(300);
        s.assistant.setExpanded(true);
        s.sizer.install();
        // QPointer turns null when its object is deleted, so the old view is gone by the time
        // install() returns, without a turn of the event loop. A view pointer must not be kept
        // across an install.
        QVERIFY(first.isNull());
        QVERIFY(s.sizer.view());
        QCOMPARE(s.panel.content(), s.sizer.view());
        QCOMPARE(s.size(), QSize(480, 24 + 300));
    }

    void growsAtOnceAndShrinksLater()
    {
        SizerRig s;
        const QSize collapsed(240, 24);
        QCOMPARE(s.size(), collapsed);
        // While collapsed, a new content height is remembered but moves nothing. The opening then
        // uses it: 24 + 300 = 324.
        s.assistant.setNotchHeight(300);
        QCOMPARE(s.size(), collapsed);
        s.assistant.setExpanded(true);
        QCOMPARE(s.size(), QSize(480, 324));

        s.assistant.setExpanded(false);
        QCOMPARE(s.size(), QSize(480, 324));
        // One millisecond short of the delay the large frame still stands, and the next
        // millisecond brings the shrink, so an early or a late one both fail here.
        s.rig.advance(NotchSizer::shrinkDelayMs - 1);
        QCOMPARE(s.size(), QSize(480, 324));
        s.rig.advance(1);
        QCOMPARE(s.size(), collapsed);
    }

    void reopeningWithinTheDelayNeverShrinks()
    {
        SizerRig s;
        s.assistant.setNotchHeight(300);
        s.assistant.setExpanded(true);
        s.assistant.setExpanded(false);
        s.rig.advance(200);
        s.assistant.setExpanded(true);
        // The time runs on well after the reopening, so that a shrink left pending by the close
        // has room to fire and be noticed.
        s.rig.advance(1000);
        QCOMPARE(s.size(), QSize(480, 324));

        // Closed, opened and closed again: the shrink comes the full delay after the last close.
        s.assistant.setExpanded(false);
        s.rig.advance(100);
        s.assistant.setExpanded(true);
        s.rig.advance(100);
        s.assistant.setExpanded(false);
        // The last close came 200 ms after the first. A shrink still timed from the first close
        // would fall due 199 ms before the end of this advance, and the size below would already
        // be 240 by 24.
        s.rig.advance(NotchSizer::shrinkDelayMs - 1);
        QCOMPARE(s.size(), QSize(480, 324));
        s.rig.advance(1);
        QCOMPARE(s.size(), QSize(240, 24));
    }

    void glanceThenExpandedGrowsAtOnce()
    {
        SizerRig s;
        s.assistant.setNotchHeight(300);
        s.glance(u"g1"_s);
        QCOMPARE(s.size(), QSize(560, 88));
        // Narrower but taller: at once.
        s.assistant.setExpanded(true);
        QCOMPARE(s.size(), QSize(480, 324));
        s.assistant.setExpanded(false);
        // The glance is still there under the expanded state, so the delay ends on the glance's
        // frame and not on the collapsed one. The content height of 300 has no part in it.
        s.rig.advance(NotchSizer::shrinkDelayMs);
        QCOMPARE(s.size(), QSize(560, 88));
    }

    void glanceGoneShrinksLater()
    {
        SizerRig s;
        s.glance(u"g1"_s);
        QCOMPARE(s.size(), QSize(560, 88));
        // Another glance in its place moves nothing.
        s.glance(u"g2"_s);
        QCOMPARE(s.size(), QSize(560, 88));
        s.assistant.notices().dismissGlance(false);
        // One dismissal leaves no glance at all: g2 took the place of g1, which does not come
        // back.
        QVERIFY(!s.assistant.notices().glance().has_value());
        s.rig.advance(NotchSizer::shrinkDelayMs - 1);
        QCOMPARE(s.size(), QSize(560, 88));
        s.rig.advance(1);
        QCOMPARE(s.size(), QSize(240, 24));
    }

    void collapsingGivesTheKeyboardUp()
    {
        SizerRig s;
        s.assistant.setExpanded(true);
        s.panel.takeKeyboard();
        QTRY_VERIFY(s.panel.hasKeyboard());
        // A glance in the open notch keeps it.
        s.glance(u"g1"_s);
        QVERIFY(s.panel.hasKeyboard());
        s.assistant.setExpanded(false);
        // The clock has not been advanced since the collapse, so the keyboard goes with the change
        // of state and does not wait for the delayed shrink.
        QTRY_VERIFY(!s.panel.hasKeyboard());
        QVERIFY(s.panel.isVisible());
    }

    void heightFollowsTheExpandedContentAtOnce()
    {
        SizerRig s;
        s.assistant.setNotchHeight(300);
        s.assistant.setExpanded(true);
        // The delay is for leaving a state. Within the expanded one a lower content shrinks the
        // panel at once, 24 + 150 = 174, and the limits still hold: 50 gives 24 + 96 = 120, and
        // 1000 gives 24 + 620 = 644.
        s.assistant.setNotchHeight(150);
        QCOMPARE(s.size(), QSize(480, 174));
        s.assistant.setNotchHeight(50);
        QCOMPARE(s.size(), QSize(480, 120));
        s.assistant.setNotchHeight(1000);
        QCOMPARE(s.size(), QSize(480, 644));
        // Collapsed, the height waits for the next opening.
        s.assistant.setExpanded(false);
        s.rig.advance(NotchSizer::shrinkDelayMs);
        s.assistant.setNotchHeight(200);
        QCOMPARE(s.size(), QSize(240, 24));
        s.assistant.setExpanded(true);
        QCOMPARE(s.size(), QSize(480, 224));
    }
};

TAVIO_TEST(NotchSizerTest)
#include "NotchSizerTest.moc"
