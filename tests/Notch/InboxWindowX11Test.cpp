// The notifications window on a real X display with a window manager: shown while another
// application's window has the focus, it takes it.
#include "../Assistant/AssistantRig.h"

#include "Platform/XcbDisplay.h"
#include "Tavio/Notch/InboxWindowController.h"
#include "support/OtherWindow.h"
#include "support/TestMain.h"
#include "support/X11Probe.h"

#include <QTest>

#include <xcb/xcb.h>

#include <cstring>

using namespace Qt::StringLiterals;

using namespace X11Probe;

class InboxWindowX11Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the test session gives an X display");
        QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
    }

    void shownItBecomesActive()
    {
        OtherWindow editor("editor\0Editor\0"_ba);
        AssistantRig rig;
        Assistant& assistant = rig.make();
        XcbDisplay display;
        QVERIFY(display.ensure());
        editor.activate();
        QTRY_COMPARE(activeWindow(display), quint32(editor.id()));

        InboxWindowController inboxWindow;
        inboxWindow.show(assistant, rig.clock);
        QWidget* window = inboxWindow.window();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_COMPARE(activeWindow(display), quint32(window->winId()));

        // Again while open and behind: the same window comes back to the front.
        editor.activate();
        QTRY_COMPARE(activeWindow(display), quint32(editor.id()));
        inboxWindow.show(assistant, rig.clock);
        QCOMPARE(inboxWindow.window(), window);
        QTRY_COMPARE(activeWindow(display), quint32(window->winId()));
        window->close();
    }
};

TAVIO_TEST(InboxWindowX11Test)
#include "InboxWindowX11Test.moc"
