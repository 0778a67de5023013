// The launcher as the application starts it: the shell's Alt+Space, on the backends' one X
// connection, opens it with the keyboard and closes it again.
#include "Base/Defaults.h"
#include "Tavio/Launcher/LauncherController.h"
#include "Tavio/Launcher/LauncherPanel.h"
#include "Tavio/Shell/AppDelegate.h"
#include "Tavio/Shell/NotchController.h"

#include "support/OpenboxKeys.h"
#include "support/OtherWindow.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"
#include "support/X11Probe.h"

#include <QProcess>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// True only when xdotool ran and exited with 0. QProcess::execute() waits for the program and
// gives a negative code when it cannot start or crashes, so a missing tool fails the caller's
// QVERIFY.
bool xdotool(const QStringList& arguments)
{
    return QProcess::execute(u"xdotool"_s, arguments) == 0;
}

// Whether no client of the session holds Alt+Space.
bool altSpaceFree()
{
    // Answers by trying the grab on a connection of its own: the X server refuses a combination
    // that another client has grabbed. Disconnecting drops a grab that succeeded, so the key is
    // free again for the application.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
    xcb_keycode_t space = 0;
    if (auto* reply = xcb_get_keyboard_mapping_reply(connection,
            xcb_get_keyboard_mapping(connection, setup->min_keycode,
                uint8_t(setup->max_keycode - setup->min_keycode + 1)),
            nullptr)) {
        const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(reply);
        const int length = xcb_get_keyboard_mapping_keysyms_length(reply);
        // The table is flat, with keysyms_per_keycode entries for each key, so the step visits
        // just the unshifted symbol of each. With a first keycode of 8 and 7 symbols per key, a
        // match at index 399 gives 8 + 57 = 65.
        for (int i = 0; i < length && !space; i += reply->keysyms_per_keycode)
            if (symbols[i] == 0x20)
                space = xcb_keycode_t(setup->min_keycode + i / reply->keysyms_per_keycode);
        std::free(reply);
    }
    xcb_generic_error_t* error = xcb_request_check(connection,
        xcb_grab_key_checked(
            connection, 1, root, XCB_MOD_MASK_1, space, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    const bool free = !error;
    std::free(error);
    xcb_disconnect(connection);
    return free;
}

} // namespace

class LauncherShellX11Test : public QObject {
    Q_OBJECT

    std::optional<OpenboxWithout> m_openbox;
    std::unique_ptr<TempEnv> m_env;
    std::unique_ptr<AppDelegate> m_delegate;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the test session gives an X display");
        // The check is also repeated on the next line, so a combination still held stops the run
        // here and not later as a launcher that fails to open.
        m_openbox.emplace(QStringList { u"A-space"_s }, [] { return altSpaceFree(); });
        QVERIFY2(altSpaceFree(), "Alt+Space is held by another client of the session");
        m_env = std::make_unique<TempEnv>();
        qputenv("BROWSER", "true");
        // A later launch: the first-run window would hold the focus the launcher gives back.
        Defaults(Defaults::defaultPath()).set(u"onboarding.done"_s, true);
        m_delegate = std::make_unique<AppDelegate>(ShellWindows {});
        m_delegate->quit = [] {};
        m_delegate->finishLaunching();
        QVERIFY(m_delegate->controller());
        QTRY_VERIFY(m_delegate->started());
    }
    // Destroyed here, while the temporary environment it was started in still exists.
    void cleanupTestCase() { m_delegate.reset(); }

    void altSpaceOpensAndClosesTheLauncher()
    {
        LauncherPresenter* launcher = m_delegate->controller()->windows().launcher;
        QVERIFY(launcher);
        auto* controller = dynamic_cast<LauncherController*>(launcher);
        QVERIFY(controller);
        XcbDisplay probe;
        QVERIFY(probe.ensure());
        // The literal holds two strings, each ended by its own NUL, the layout of WM_CLASS;
        // QByteArrayLiteral keeps the embedded NULs.
        OtherWindow editor(QByteArrayLiteral("gedit\0Gedit\0"), "org.gnome.gedit");
        editor.activate();
        // The editor must hold the focus before the first key press, since the last check expects
        // the focus to come back to this same window.
        QTRY_COMPARE(X11Probe::activeWindow(probe), quint32(editor.id()));

        QVERIFY(xdotool({ u"key"_s, u"alt+space"_s }));
        QTRY_VERIFY(launcher->isVisible());
        QVERIFY(controller->model().mode() == LauncherMode::search);
        QTRY_COMPARE(X11Probe::activeWindow(probe), quint32(controller->panel().winId()));

        QVERIFY(xdotool({ u"key"_s, u"alt+space"_s }));
        QTRY_VERIFY(!launcher->isVisible());
        QTRY_COMPARE(X11Probe::activeWindow(probe), quint32(editor.id()));
    }
};

TAVIO_TEST(LauncherShellX11Test)
#include "LauncherShellX11Test.moc"
