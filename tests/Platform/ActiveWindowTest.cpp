#include "Platform/ActiveWindowX11.h"
#include "Platform/WorkspaceDesktop.h"
#include "Platform/XcbDisplay.h"

#include "support/OtherWindow.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QDBusConnection>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// Sets a 32-bit property of any window, as another client of the display may.
void setWindowProperty(xcb_window_t window, const char* name, xcb_atom_t type, quint32 value)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    auto* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    QVERIFY(reply);
    xcb_change_property(
        connection, XCB_PROP_MODE_REPLACE, window, reply->atom, type, 32, 1, &value);
    std::free(reply);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    xcb_disconnect(connection);
}

xcb_window_t rootWindow()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_disconnect(connection);
    return root;
}

} // namespace

class ActiveWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsTheFocusedWindow()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the test session gives an X display");
        TempEnv env;
        QVERIFY(env.writeFile(env.data() + u"/applications/dev.zaro.Zaro-Stable.desktop"_s,
            "[Desktop Entry]\nType=Application\nName=Zaro\nExec=zaro\nStartupWMClass=Zaro\n"));
        XcbDisplay display;
        ActiveWindowX11 active(display);
        WorkspaceDesktop workspace(display);

        OtherWindow terminal(QByteArrayLiteral("zaro\0Zaro\0"));
        terminal.activate();
        QTRY_COMPARE(active.windowClass().value_or(WindowClass {}).className, u"Zaro"_s);
        QCOMPARE(active.windowClass()->instance, u"zaro"_s);
        QCOMPARE(frontID(workspace).value_or(QString()), u"dev.zaro.Zaro-Stable"_s);

        OtherWindow files(QByteArrayLiteral("nautilus\0Nautilus\0"), "org.gnome.Nautilus");
        files.activate();
        QTRY_COMPARE(active.windowClass().value_or(WindowClass {}).gtkApplicationID,
            u"org.gnome.Nautilus"_s);
        // Not installed here: the front application is unknown.
        QCOMPARE(frontID(workspace), std::nullopt);
        QVERIFY(workspace.canReadTitles());
    }

    void namesTheFrontApplication()
    {
        TempEnv env;
        QVERIFY(env.writeFile(env.data() + u"/applications/dev.zaro.Zaro-Stable.desktop"_s,
            "[Desktop Entry]\nType=Application\nName=Zaro\nName[fr]=Terminal Zaro\n"
            "Name[fr_CA]=Zaro du "
            "Québec\nName[de]=Zaro-Terminal\nExec=zaro\nStartupWMClass=Zaro\n"));
        XcbDisplay display;
        WorkspaceDesktop workspace(display, QDBusConnection::sessionBus());
        QSignalSpy changed(&workspace, &Workspace::frontApplicationChanged);

        OtherWindow terminal(QByteArrayLiteral("zaro\0Zaro\0"));
        setWindowProperty(terminal.id(), "_NET_WM_PID", XCB_ATOM_CARDINAL, 4242);
        terminal.activate();
        QTRY_VERIFY_WITH_TIMEOUT(changed.count() >= 1, 20000);
        QTRY_COMPARE(frontID(workspace).value_or(QString()), u"dev.zaro.Zaro-Stable"_s);
        // The machines run in C.UTF-8: the entry's own Name.
        QCOMPARE(workspace.frontApplication(),
            (FrontApplication { u"dev.zaro.Zaro-Stable"_s, u"Zaro"_s, 4242 }));
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        QCOMPARE(
            workspace.frontApplication().value_or(FrontApplication {}).name, u"Terminal Zaro"_s);
        QLocale::setDefault(QLocale(QLocale::French, QLocale::Canada));
        QCOMPARE(
            workspace.frontApplication().value_or(FrontApplication {}).name, u"Zaro du Québec"_s);
        QLocale::setDefault(before);

        // A window of no known application: no id, no name, its process all the same.
        OtherWindow stranger(QByteArrayLiteral("inconnu\0Inconnu\0"));
        setWindowProperty(stranger.id(), "_NET_WM_PID", XCB_ATOM_CARDINAL, 77);
        const qsizetype seen = changed.count();
        stranger.activate();
        QTRY_VERIFY_WITH_TIMEOUT(changed.count() > seen, 20000);
        QTRY_COMPARE(workspace.frontApplication().value_or(FrontApplication {}).pid, 77);
        QCOMPARE(workspace.frontApplication(), (FrontApplication { QString(), QString(), 77 }));
    }

    void saysWhenTheFocusMoves()
    {
        XcbDisplay display;
        WorkspaceDesktop workspace(display, QDBusConnection::sessionBus());
        QSignalSpy changed(&workspace, &Workspace::frontApplicationChanged);
        OtherWindow first(QByteArrayLiteral("premiere\0Premiere\0"));
        OtherWindow second(QByteArrayLiteral("seconde\0Seconde\0"));
        // The window manager focuses new windows when it gets to them: on a busy machine that
        // can come after the activation below, so both are left to settle first.
        QTest::qWait(500);
        first.activate();
        QTRY_COMPARE(ActiveWindowX11(display).windowClass().value_or(WindowClass {}).className,
            u"Premiere"_s);
        QTRY_VERIFY(changed.count() >= 1);
        QTest::qWait(200);
        QCOMPARE(ActiveWindowX11(display).windowClass().value_or(WindowClass {}).className,
            u"Premiere"_s);

        // The property written again with the same window, and another property of the root
        // window: no focus moved. The focus moving after them is the only change.
        const qsizetype before = changed.count();
        setWindowProperty(rootWindow(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, first.id());
        setWindowProperty(rootWindow(), "TAVIO_TEST_MARK", XCB_ATOM_CARDINAL, 1);
        second.activate();
        QTRY_COMPARE(ActiveWindowX11(display).windowClass().value_or(WindowClass {}).className,
            u"Seconde"_s);
        // That read came after every change before it on the display's connection: one more
        // turn of the loop hands them all out.
        QCoreApplication::processEvents();
        QCOMPARE(changed.count(), before + 1);

        // A workspace gone hears nothing more, and takes nothing from the one still there.
        {
            WorkspaceDesktop other(display, QDBusConnection::sessionBus());
        }
        first.activate();
        QTRY_COMPARE(changed.count(), before + 2);

        // The server hands a gone window's id to the next window made: the same id written
        // again, now on a window of another application, is a change; written once more, not.
        setWindowProperty(first.id(), "_NET_WM_PID", XCB_ATOM_CARDINAL, 4343);
        setWindowProperty(rootWindow(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, first.id());
        QTRY_COMPARE(changed.count(), before + 3);
        setWindowProperty(rootWindow(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, first.id());
        setWindowProperty(rootWindow(), "TAVIO_TEST_MARK", XCB_ATOM_CARDINAL, 2);
        QTest::qWait(200);
        QCOMPARE(changed.count(), before + 3);
    }

    void ourOwnWindow()
    {
        TempEnv env;
        XcbDisplay display;
        WorkspaceDesktop workspace(display, QDBusConnection::sessionBus());
        QWidget window;
        window.setWindowTitle(u"Tavio"_s);
        window.resize(200, 100);
        window.show();
        window.activateWindow();
        QTRY_COMPARE(frontID(workspace).value_or(QString()), u"fr.vun.tavio"_s);
        QCOMPARE(workspace.frontApplication()->pid, QCoreApplication::applicationPid());
        // Named by our entry once it is installed.
        QVERIFY(env.writeFile(env.data() + u"/applications/fr.vun.tavio.desktop"_s,
            "[Desktop Entry]\nType=Application\nName=Tavio\nExec=tavio\n"));
        QCOMPARE(workspace.frontApplication()->name, u"Tavio"_s);
    }

    void nothingWithoutDisplay()
    {
        TempEnv env;
        env.unsetVariable("DISPLAY");
        XcbDisplay display;
        ActiveWindowX11 active(display);
        QVERIFY(!active.windowClass());
        QVERIFY(!WorkspaceDesktop(display).frontApplication());
        QVERIFY(!WorkspaceDesktop(display).canReadTitles());
    }

    void noTitlesInAWaylandSession()
    {
        QVERIFY(!qEnvironmentVariableIsEmpty("DISPLAY"));
        TempEnv env;
        env.setVariable("WAYLAND_DISPLAY", "wayland-0");
        XcbDisplay display;
        QVERIFY(!WorkspaceDesktop(display).canReadTitles());
    }
};

TAVIO_TEST(ActiveWindowTest)
#include "ActiveWindowTest.moc"
