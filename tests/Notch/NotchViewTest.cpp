// The notch view on the offscreen platform: the black shape per state, the face, the slots
// of each state, hover and the face's tap.
#include "../Assistant/AssistantRig.h"

#include "Tavio/Notch/AvatarView.h"
#include "Tavio/Notch/GlanceView.h"
#include "Tavio/Notch/NotchView.h"
#include "Tavio/Support/Pill.h"
#include "Tavio/Tools/ScriptRunner.h"
#include "Tools/ScriptCommand.h"
#include "support/FakePasteboard.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include <QGuiApplication>
#include <QImage>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The order of the members matters: C++ builds them from top to bottom and destroys them in
// reverse. The assistant comes out of the rig, the scripts are given the pasteboard and the rig's
// clock, and the view is given the assistant and the scripts, so the view has to stay last.
struct ViewRig {
    AssistantRig rig;
    Assistant& assistant = rig.make();
    FakePasteboard pasteboard;
    ScriptRunner scripts { pasteboard, rig.clock };
    // A 200-point notch beside a 37-point strip, in a view wider and taller than any shape.
    NotchView view { assistant, scripts,
        NotchGeometry { 200, 37, QGuiApplication::primaryScreen() } };

    // This size fixes the coordinates used below: a shape 320 wide starts at x = (700 - 320) / 2 =
    // 190 and ends at 509. The tallest shape expected, 657, still leaves rows under it where the
    // tests can look for transparency.
    ViewRig() { view.resize(700, 720); }
};

// Exact match, opacity included. A half-covered pixel on a rounded edge is neither black() nor
// clear(), so sample points have to stay off the curve itself.
bool black(const QImage& image, QPoint p)
{
    return image.pixelColor(p) == QColor(0, 0, 0, 255);
}

// Looks at the alpha alone: a pixel passes when nothing at all was painted there, whatever colour
// it carries.
bool clear(const QImage& image, QPoint p)
{
    return image.pixelColor(p).alpha() == 0;
}

// Counts the opaque pixels close to a colour, each channel less than 12 away, so blended edge
// pixels mostly drop out. Callers compare with a low minimum or with 0, because the exact count
// depends on how the shape is rasterised.
int litPixels(const QImage& image, const QRect& area, const MoodColor& color)
{
    int count = 0;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence <=.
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

// A script that waits for the file "go" in its folder.
ScriptCommand waitingScript(const QString& folder)
{
    // No test here creates "go", so the script runs until it is stopped from the menu. That keeps
    // it alive for as long as the checks on the spinner need.
    QDir().mkpath(folder);
    const QString path = folder + u"/attente.sh"_s;
    const QByteArray text = "#!/bin/sh\n# @raycast.title Sauvegarde\n# @raycast.mode silent\n"
                            "while [ ! -e go ]; do sleep 0.05; done\n";
    TestFiles::put(path, text);
    QFile::setPermissions(
        path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The result is dereferenced unchecked, so the header above has to stay one that parse()
    // accepts. Its title comes back in the spinner's tooltip and in the menu entry.
    return *ScriptCommand::parse(QString::fromUtf8(text), path);
}

} // namespace

class NotchViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The heights include the 37-point strip. For the expanded rows, 300 gives 37 + 300 = 337,
    // while 10 gives 133 = 37 + 96 and 1000 gives 657 = 37 + 620: the asked height is held between
    // 96 and 620. The collapsed width is the 200-point notch plus 60 on each side.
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
        // Same size as expanded alone: a waiting glance adds neither width nor height once the
        // notch is open.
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
        // Checks the setup before the shape: if the notice had not become the current glance, the
        // row would measure the plain collapsed shape under the wrong name.
        QCOMPARE(r.assistant.notices().glance().has_value(), glance);
        r.assistant.setExpanded(expanded);

        // Hanging from the top, centred in the room the view has.
        const QRect shape(QPoint((700 - size.width()) / 2, 0), size);
        // For a width of 480 the left edge is (700 - 480) / 2 = 110.
        QCOMPARE(r.view.shapeRect().toRect(), shape);
        const QImage image = r.view.grab().toImage();
        QVERIFY(black(image, QPoint(shape.center().x(), shape.bottom() - 1)));
        QVERIFY(black(image, shape.topLeft()));
        QVERIFY(black(image, shape.topRight()));
        // On the last row the curve ends one radius in from the left: for the collapsed shape, x =
        // 190 + 10 = 200 is the place where full black is expected again.
        QVERIFY(black(image, QPoint(shape.left() + radius, shape.bottom())));
        // Around it, nothing; the lower corners are rounded.
        QVERIFY(clear(image, shape.topLeft() - QPoint(1, 0)));
        QVERIFY(clear(image, shape.topRight() + QPoint(1, 0)));
        // bottom() is the last row inside the shape, so bottom() + 1 is the first one outside it.
        QVERIFY(clear(image, QPoint(shape.center().x(), shape.bottom() + 1)));
        QVERIFY(clear(image, shape.bottomLeft()));
        QVERIFY(clear(image, shape.bottomRight()));

        // isVisibleTo() answers as if the view itself were shown, so the slots can be checked
        // without opening a window. The two slots exclude each other: a glance gives way while the
        // notch is expanded.
        QCOMPARE(r.view.expandedSlot()->isVisibleTo(&r.view), expanded);
        QCOMPARE(r.view.glanceSlot()->isVisibleTo(&r.view), glance && !expanded);
        // The window is cut to the same outline.
        QVERIFY(r.view.shape().contains(QPointF(shape.center().x(), shape.bottom() - 2)));
        // This point lies inside the bounding rectangle but in the part the rounded corner cuts
        // away, so a plain rectangular outline would fail here.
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
        // The last 60 columns of the strip: with the collapsed shape's right edge at 509, x runs
        // from 450 to 509.
        const QRect faceArea(shape.right() - 59, 0, 60, 37);
        QImage image = r.view.grab().toImage();
        QVERIFY(litPixels(image, faceArea, color(Mood::idle)) > 10);
        // The rest of the strip must hold no pixel of the mood's colour, which pins the face to
        // the right side and not merely somewhere in the strip.
        QCOMPARE(
            litPixels(image, QRect(shape.left(), 0, shape.width() - 60, 37), color(Mood::idle)), 0);

        // It follows the assistant's mood.
        r.assistant.setPreview(Mood::alert);
        r.assistant.refreshMood();
        QVERIFY(face->mood() == Mood::alert);
        // An image is a snapshot, so the view has to be grabbed again to see the new mood's
        // colour.
        image = r.view.grab().toImage();
        QVERIFY(litPixels(image, faceArea, color(Mood::alert)) > 10);
        // The tooltip belongs to the area around the face and not to the drawn face, so the face's
        // own has to stay empty.
        QCOMPARE(face->toolTip(), QString());
        QCOMPARE(r.view.findChild<QWidget*>(u"faceArea"_s)->toolTip(),
            u"Ouvrir le lanceur (Alt+Espace)"_s);
    }

    void hoverReachesTheAssistant()
    {
        ViewRig r;
        // The enter and leave events are built by hand and sent straight to the view, so the test
        // does not depend on a real pointer. The delays then pass through the rig's advance(),
        // with no real waiting.
        QEnterEvent enter(QPointF(350, 10), QPointF(350, 10), QPointF(350, 10));
        QCoreApplication::sendEvent(&r.view, &enter);
        r.rig.advance(Assistant::hoverInMs);
        QVERIFY(r.assistant.expanded());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&r.view, &leave);
        r.rig.advance(Assistant::hoverOutMs);
        QVERIFY(!r.assistant.expanded());
    }

    // The pointer leaves the open notch for a dialog it opened (the codes' password): the
    // notch stays open under it, and closes only if the pointer does not come back after.
    void dialogKeepsTheNotchOpen()
    {
        ViewRig r;
        QEnterEvent enter(QPointF(350, 10), QPointF(350, 10), QPointF(350, 10));
        QCoreApplication::sendEvent(&r.view, &enter);
        r.rig.advance(Assistant::hoverInMs);
        QVERIFY(r.assistant.expanded());
        QDialog prompt;
        prompt.show();
        prompt.activateWindow();
        // The leave must be sent while the dialog is the active window, since that is the case
        // under test. Without this wait the outcome would depend on how fast the window gets
        // activated.
        QVERIFY(QTest::qWaitForWindowActive(&prompt));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&r.view, &leave);
        // Four times the usual delay, so that a close that was only postponed a little would show
        // up.
        r.rig.advance(Assistant::hoverOutMs * 4);
        QVERIFY(r.assistant.expanded());
        prompt.hide();
        // Hiding the dialog does not close the notch at once. It is still open 10 ms before
        // releaseMs is over; once that has passed, the ordinary hoverOutMs delay is given as well,
        // and then it must be closed.
        r.rig.advance(NotchView::releaseMs - 10);
        QVERIFY(r.assistant.expanded());
        r.rig.advance(10);
        r.rig.advance(Assistant::hoverOutMs);
        QVERIFY(!r.assistant.expanded());

        // Without a dialog, the leave closes it as before.
        QCoreApplication::sendEvent(&r.view, &enter);
        r.rig.advance(Assistant::hoverInMs);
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
        // A point near the edge of the area: the tap belongs to the whole area, wherever the face
        // is drawn in it.
        QTest::mouseClick(faceArea, Qt::LeftButton, {}, QPoint(5, 30));
        QCOMPARE(taps, 1);
        QTest::mouseClick(faceArea, Qt::RightButton);
        QTest::mouseClick(
            r.view.findChild<QWidget*>(u"notchStrip"_s), Qt::LeftButton, {}, QPoint(100, 10));
        // One check covers both clicks above: neither a right click on the face nor a left click
        // on the strip outside it may add to the count.
        QCOMPARE(taps, 1);
    }

    // Each stage starts something new without ending what came before, so every new state has to
    // win over those already there: unread, then timer, then focus, then scripts. The end goes
    // back down, and the ear must show the next state still running.
    void leftEarCasesInTheirOrder()
    {
        ViewRig r;
        QVERIFY(r.view.ear() == NotchView::Ear::empty);
        QVERIFY(!r.view.unreadBadge()->isVisibleTo(&r.view));
        // The 60 columns on the left of the strip, mirroring the face's area on the right.
        const QRect ear(r.view.shapeRect().toRect().left(), 0, 60, 37);

        // Unread notifications: the amber dot and the count.
        r.assistant.receive(note(u"n1"_s, Level::dot));
        r.assistant.receive(note(u"n2"_s, Level::dot, u"Autre"_s));
        QVERIFY(r.view.ear() == NotchView::Ear::unread);
        QVERIFY(r.view.unreadBadge()->isVisibleTo(&r.view));
        QCOMPARE(r.view.findChild<QLabel*>(u"unreadCount"_s)->text(), u"2"_s);
        QCOMPARE(r.view.unreadBadge()->accessibleName(), u"2 notifications non lues"_s);
        QVERIFY(litPixels(r.view.grab().toImage(), ear, MoodColor { 255, 179, 71 }) > 4);

        // The work timer wins over the count.
        r.assistant.timer().toggle();
        QVERIFY(r.view.ear() == NotchView::Ear::timer);
        QVERIFY(!r.view.unreadBadge()->isVisibleTo(&r.view));
        // No time has been advanced since the timer was started, so it still reads zero.
        QCOMPARE(r.view.timerClock()->text(), u"0:00"_s);

        // A focus period wins over the timer, and its countdown moves each second.
        r.assistant.availability().startConcentration(25);
        QVERIFY(r.view.ear() == NotchView::Ear::focus);
        QVERIFY(r.view.countdown()->isVisibleTo(&r.view));
        QVERIFY(!r.view.timerClock()->isVisibleTo(&r.view));
        QCOMPARE(r.view.countdown()->text(), u"25:00"_s);
        QCOMPARE(r.view.countdown()->accessibleName(), u"Concentration en cours"_s);
        // One countdown step is worth one second on the display: 25:00 becomes 24:59.
        r.rig.advance(NotchView::countdownMs);
        QCOMPARE(r.view.countdown()->text(), u"24:59"_s);
        QVERIFY(litPixels(r.view.grab().toImage(), ear, MoodColor { 255, 179, 71 }) > 4);

        // A running script wins over everything: the spinner and its menu.
        r.scripts.run(waitingScript(r.rig.env.home() + u"/scripts"_s), {});
        // The script is a real process, so the ear is polled in real time here instead of being
        // moved by the rig's clock.
        QTRY_VERIFY(r.view.ear() == NotchView::Ear::scripts);
        QToolButton* spinner = r.view.scriptSpinner();
        QVERIFY(spinner->isVisibleTo(&r.view));
        QVERIFY(!r.view.countdown()->isVisibleTo(&r.view));
        QCOMPARE(spinner->toolTip(), u"Sauvegarde"_s);
        QCOMPARE(spinner->accessibleName(), u"Script en cours : Sauvegarde"_s);
        QCOMPARE(spinner->popupMode(), QToolButton::InstantPopup);
        QMenu* scripts = spinner->menu();
        QCOMPARE(scripts->objectName(), u"scriptMenu"_s);
        // The signal is emitted by hand so that the entries can be read without popping the menu
        // up on screen.
        Q_EMIT scripts->aboutToShow();
        QCOMPARE(scripts->actions().size(), 1);
        QCOMPARE(scripts->actions().first()->text(), u"Arrêter « Sauvegarde »"_s);
        scripts->actions().first()->trigger();
        // The file "go" does not exist, so the script could not have ended by itself: leaving this
        // state shows that the menu entry stopped it. The ear returns to focus and not to the
        // timer, because the focus period is still running.
        QTRY_VERIFY(r.view.ear() == NotchView::Ear::focus);

        // The countdown's ticks stop with the period.
        r.assistant.availability().stopConcentration();
        QVERIFY(r.view.ear() == NotchView::Ear::timer);
        const int pending = r.assistant.scheduler().pendingCount();
        r.rig.advance(NotchView::countdownMs);
        QVERIFY(r.assistant.scheduler().pendingCount() <= pending);
        // The same call that started the timer earlier now stops it, so it is not left running
        // when the rig is destroyed.
        r.assistant.timer().toggle();
    }

    void glanceViewFollowsTheGlance()
    {
        ViewRig r;
        QVERIFY(!r.view.glanceView());
        r.assistant.receive(note(u"g1"_s, Level::glance, u"Point client"_s));
        GlanceView* first = r.view.glanceView();
        QVERIFY(first);
        QCOMPARE(first->item().id, u"g1"_s);
        // Being a child of the slot, the glance's view is hidden and shown along with it, which
        // the expanded case below relies on.
        QCOMPARE(first->parentWidget(), r.view.glanceSlot());
        const QImage image = r.view.grab().toImage();
        // Its "OK" sits inside the black shape, below the strip.
        const QRect ok(
            first->pills().last()->mapTo(&r.view, QPoint(0, 0)), first->pills().last()->size());
        QVERIFY(r.view.shapeRect().toRect().contains(ok));
        // The strip covers rows 0 to 36, so 37 is the first row under it.
        QVERIFY(ok.top() >= 37);
        // A pixel other than black at the button's centre shows that it was really painted and not
        // just laid out.
        QVERIFY(!black(image, ok.center()));

        // Expanded: no glance is drawn, and it comes back after.
        r.assistant.setExpanded(true);
        QVERIFY(!r.view.glanceSlot()->isVisibleTo(&r.view));
        // The same GlanceView has to survive the round trip: "first" is still used for the click
        // below.
        r.assistant.setExpanded(false);
        QVERIFY(r.view.glanceSlot()->isVisibleTo(&r.view));

        // A click on "OK" lets it go.
        QTest::mouseClick(first->pills().last(), Qt::LeftButton);
        // The click goes through to the assistant's notices, and the view follows: the glance is
        // gone from both, and the shape is back to its collapsed size.
        QVERIFY(!r.assistant.notices().glance());
        QVERIFY(!r.view.glanceView());
        QCOMPARE(r.view.shapeRect().toRect().size(), QSize(320, 37));
    }

    void rightClickOpensTheMenu()
    {
        ViewRig r;
        QVERIFY(!r.view.menu());
        int filled = 0;
        // The callback fills the menu when it is about to open. It clears the menu first, so that
        // opening it again would not pile up a second "Quitter".
        r.view.setMenu([&filled](QMenu& menu) {
            ++filled;
            menu.clear();
            menu.addAction(u"Quitter"_s);
        });
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(350, 10), QPoint(350, 10));
        QCoreApplication::sendEvent(&r.view, &click);
        QCOMPARE(filled, 1);
        QMenu* menu = r.view.findChild<QMenu*>(u"notchMenu"_s);
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->actions().first()->text(), u"Quitter"_s);
        // "filled" is captured by reference and is destroyed before the view, so the menu is
        // closed while both still exist.
        menu->close();
    }
};

TAVIO_TEST(NotchViewTest)
#include "NotchViewTest.moc"
