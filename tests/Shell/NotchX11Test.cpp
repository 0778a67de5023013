// The notch on a real X display with a window manager, another application's window focused:
// a glance button acts and hovering opens the notch after its delay, and neither takes the focus
// from that window.
#include "../Assistant/AssistantRig.h"

#include "Platform/XcbDisplay.h"
#include "Tavio/Notch/GlanceView.h"
#include "Tavio/Notch/NotchView.h"
#include "Tavio/Shell/NotchPanel.h"
#include "Tavio/Shell/NotchSizer.h"
#include "Tavio/Support/Pill.h"
#include "Tavio/Tools/ScriptRunner.h"
#include "support/FakePasteboard.h"
#include "support/OtherWindow.h"
#include "support/TestMain.h"
#include "support/X11Probe.h"

#include <QProcess>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;

using namespace X11Probe;

class NotchX11Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the test session gives an X display");
        QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
        // The pointer starts away from the top of the screen.
        QProcess::execute(u"xdotool"_s, { u"mousemove"_s, u"--sync"_s, u"5"_s, u"400"_s });
    }

    void glanceAndHoverLeaveTheFocusAlone()
    {
        OtherWindow editor("editor\0Editor\0"_ba);
        AssistantRig rig;
        Assistant& assistant = rig.make();
        FakePasteboard pasteboard;
        ScriptRunner scripts(pasteboard, rig.clock);
        XcbDisplay display;
        NotchPanel panel(display);
        NotchSizer sizer(assistant, panel, scripts);
        sizer.install();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        editor.activate();
        QTRY_COMPARE(activeWindow(display), quint32(editor.id()));

        TavioNotification linked = note(u"ntfy:1"_s, Level::glance, u"Déploiement fini"_s);
        linked.url = QUrl(u"https://hub.vun.fr/d/1"_s);
        assistant.receive(linked);
        NotchView* view = sizer.view();
        QVERIFY(view && view->glanceView());
        QTRY_COMPARE(panel.height(), qRound(view->geo().barHeight + NotchView::glanceHeight));
        Pill* open = view->glanceView()->pills().first();
        QCOMPARE(open->text(), u"Ouvrir"_s);
        QTRY_VERIFY(open->isVisible() && open->width() > 0);
        QTest::qWait(100);

        // The glance's button acts; the other window keeps the focus.
        QCOMPARE(pointAt(display, *open, true), 0);
        QTRY_VERIFY(!assistant.notices().glance());
        QCOMPARE(rig.workspace.opened().last().url, QUrl(u"https://hub.vun.fr/d/1"_s));
        QTest::qWait(300);
        QCOMPARE(activeWindow(display), quint32(editor.id()));

        // The glance's room is gone from under the pointer: back onto the strip, the notch opens
        // only once the hover delay has passed.
        QCOMPARE(pointAt(display, *view->leftEar(), false), 0);
        QTest::qWait(100);
        QVERIFY(!assistant.expanded());
        rig.advance(Assistant::hoverInMs - 1);
        QVERIFY(!assistant.expanded());
        rig.advance(1);
        QVERIFY(assistant.expanded());
        QTRY_VERIFY(
            panel.height() >= qRound(view->geo().barHeight + NotchView::leastContentHeight));
        QTest::qWait(300);
        QCOMPARE(activeWindow(display), quint32(editor.id()));
        QVERIFY(!panel.hasKeyboard());

        // Leaving closes it after its own delay.
        QCOMPARE(
            QProcess::execute(u"xdotool"_s, { u"mousemove"_s, u"--sync"_s, u"5"_s, u"400"_s }), 0);
        QTest::qWait(100);
        rig.advance(Assistant::hoverOutMs);
        QTRY_VERIFY(!assistant.expanded());
        QCOMPARE(activeWindow(display), quint32(editor.id()));
    }
};

TAVIO_TEST(NotchX11Test)
#include "NotchX11Test.moc"
