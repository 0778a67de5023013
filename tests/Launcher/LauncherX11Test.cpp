// The launcher under the session's window manager, opened by its global shortcut pressed with
// xdotool while another application's window has the keyboard.
#include "ControllerRig.h"

#include "Platform/HotKeysX11.h"
#include "Tavio/Settings/ShortcutStatus.h"
#include "Tavio/Shell/ShellShortcuts.h"
#include "support/OpenboxKeys.h"
#include "support/OtherWindow.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"
#include "support/X11Probe.h"

#include <QMenu>
#include <QProcess>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

bool xdotool(const QStringList& arguments)
{
    return QProcess::execute(u"xdotool"_s, arguments) == 0;
}

// Another program holding Alt+Space on a connection of its own, for as long as it lives.
class AltSpaceHolder {
public:
    AltSpaceHolder()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        const xcb_setup_t* setup = xcb_get_setup(m_connection);
        m_root = xcb_setup_roots_iterator(setup).data->root;
        auto* reply = xcb_get_keyboard_mapping_reply(m_connection,
            xcb_get_keyboard_mapping(m_connection, setup->min_keycode,
                uint8_t(setup->max_keycode - setup->min_keycode + 1)),
            nullptr);
        if (reply) {
            const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(reply);
            const int length = xcb_get_keyboard_mapping_keysyms_length(reply);
            for (int i = 0; i < length && !m_keycode; i += reply->keysyms_per_keycode)
                if (symbols[i] == 0x20)
                    m_keycode = xcb_keycode_t(setup->min_keycode + i / reply->keysyms_per_keycode);
            std::free(reply);
        }
    }
    ~AltSpaceHolder() { xcb_disconnect(m_connection); }
    AltSpaceHolder(const AltSpaceHolder&) = delete;
    AltSpaceHolder& operator=(const AltSpaceHolder&) = delete;

    bool grab()
    {
        xcb_generic_error_t* error = xcb_request_check(m_connection,
            xcb_grab_key_checked(m_connection, 1, m_root, XCB_MOD_MASK_1, m_keycode,
                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return !error;
    }
    void ungrab()
    {
        xcb_ungrab_key(m_connection, m_keycode, m_root, XCB_MOD_MASK_1);
        xcb_flush(m_connection);
    }
    // Whether no other client holds it.
    static bool free()
    {
        AltSpaceHolder probe;
        if (!probe.grab())
            return false;
        probe.ungrab();
        return true;
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
    xcb_keycode_t m_keycode = 0;
};

// The launcher with the shell's three shortcuts over the session's display, as the notch
// controller wires them.
struct ShortcutRig {
    ControllerRig r;
    ShortcutStatus status;
    std::optional<HotKeysX11> keys;
    std::optional<ShellShortcuts> shortcuts;

    // realView: the launcher's own view, with 14 applications to list.
    explicit ShortcutRig(bool realView = false)
    {
        TempEnv& env = r.launcher.rig.env;
        for (int n = 1; realView && n <= 14; ++n)
            env.writeFile(env.data() + u"/applications/outil%1.desktop"_s.arg(n),
                u"[Desktop Entry]\nType=Application\nName=Outil %1\nExec=true\n"_s
                    .arg(n, 2, 10, QChar(u'0'))
                    .toUtf8());
        LauncherController& controller = r.make(realView);
        keys.emplace(r.display);
        ShortcutActions actions;
        actions.launcher = [&controller] {
            if (controller.isVisible()) {
                controller.hide();
                return;
            }
            controller.reset(LauncherMode::search);
            controller.present();
        };
        actions.clipboard = [&controller] { controller.toggleClipboard(); };
        shortcuts.emplace(*keys, r.launcher.rig.defaults, r.launcher.rig.notifications, status,
            *r.launcher.rig.assistant, actions);
    }
    quint32 panelWindow() { return quint32(r.panel().winId()); }
    // The panel's _NET_WM_USER_TIME, where Qt keeps it (_NET_WM_USER_TIME_WINDOW) or on the
    // window itself.
    quint32 userTime()
    {
        XcbDisplay& display = r.display;
        quint32 window = panelWindow();
        if (const auto other
            = display.property(window, display.atom("_NET_WM_USER_TIME_WINDOW"), XCB_ATOM_WINDOW);
            other && other->size() >= 4)
            std::memcpy(&window, other->constData(), 4);
        const auto time
            = display.property(window, display.atom("_NET_WM_USER_TIME"), XCB_ATOM_CARDINAL);
        quint32 value = 0;
        if (time && time->size() >= 4)
            std::memcpy(&value, time->constData(), 4);
        return value;
    }
};

} // namespace

class LauncherX11Test : public QObject {
    Q_OBJECT

    std::optional<OpenboxWithout> m_openbox;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the test session gives an X display");
        QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
        m_openbox.emplace(QStringList { u"A-space"_s }, [] { return AltSpaceHolder::free(); });
        QVERIFY2(AltSpaceHolder::free(), "Alt+Space is held by another client of the session");
    }

    void altSpaceShowsTheLauncherWithTheKeyboard()
    {
        ShortcutRig s;
        s.shortcuts->registerShortcuts(true);
        OtherWindow editor(QByteArrayLiteral("gedit\0Gedit\0"), "org.gnome.gedit");
        editor.activate();
        QTRY_COMPARE(X11Probe::activeWindow(s.r.display), quint32(editor.id()));

        QVERIFY(xdotool({ u"key"_s, u"alt+space"_s }));
        QTRY_VERIFY(s.r.controller->isVisible());
        QTRY_COMPARE(X11Probe::activeWindow(s.r.display), s.panelWindow());
        // In the name of the key press, which the toolkit never saw.
        QVERIFY(s.r.display.lastUserTime() != 0);
        QCOMPARE(s.userTime(), s.r.display.lastUserTime());
        QVERIFY(xdotool({ u"type"_s, u"note"_s }));
        QTRY_COMPARE(s.r.model().query(), u"note"_s);
        QCOMPARE(s.r.field()->text(), u"note"_s);

        // No compositor here: the window keeps to the rectangle its view draws.
        LauncherPanel& panel = s.r.controller->panel();
        panel.content()->setFixedHeight(200);
        QTRY_COMPARE(panel.mask().boundingRect(), panel.content()->geometry());
        QCOMPARE(panel.mask().boundingRect().height(), 200);

        // Again: hidden, and it stays so; the editor has the keyboard back.
        QVERIFY(xdotool({ u"key"_s, u"alt+space"_s }));
        QTRY_VERIFY(!s.r.controller->isVisible());
        QTest::qWait(300);
        QVERIFY(!s.r.controller->isVisible());
        QTRY_COMPARE(X11Probe::activeWindow(s.r.display), quint32(editor.id()));
    }

    void anotherWindowActivatedHidesIt()
    {
        ShortcutRig s;
        s.shortcuts->registerShortcuts(true);
        OtherWindow editor(QByteArrayLiteral("gedit\0Gedit\0"), "org.gnome.gedit");
        editor.activate();
        QTRY_COMPARE(X11Probe::activeWindow(s.r.display), quint32(editor.id()));
        QVERIFY(xdotool({ u"key"_s, u"alt+space"_s }));
        QTRY_COMPARE(X11Probe::activeWindow(s.r.display), s.panelWindow());

        // A menu of its own, which grabs the keyboard, keeps it.
        QMenu menu(&s.r.panel());
        menu.addAction(u"Aujourd’hui"_s);
        menu.popup(s.r.panel().geometry().center());
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        QTest::qWait(200);
        QVERIFY(s.r.controller->isVisible());
        menu.close();
        QTest::qWait(200);
        QVERIFY(s.r.controller->isVisible());

        editor.activate();
        QTRY_VERIFY(!s.r.controller->isVisible());
    }

    // One Escape closes the launcher, whichever opening it is; the field stays where it was
    // whatever the rows below it.
    void escapeClosesItAtEachOpening()
    {
        ShortcutRig s(true);
        s.shortcuts->registerShortcuts(true);
        OtherWindow editor(QByteArrayLiteral("gedit\0Gedit\0"), "org.gnome.gedit");
        editor.activate();
        QTRY_COMPARE(X11Probe::activeWindow(s.r.display), quint32(editor.id()));

        // The field's place on the screen with many rows, one row and none.
        const QStringList queries { QString(), u"outil 07"_s, u"zzzqqq"_s };
        QList<QPoint> fields;
        for (int opening = 1; opening <= 3; ++opening) {
            const QString& query = queries[opening - 1];
            QVERIFY(xdotool({ u"key"_s, u"alt+space"_s }));
            QTRY_VERIFY(s.r.controller->isVisible());
            QTRY_COMPARE(X11Probe::activeWindow(s.r.display), s.panelWindow());
            QTRY_VERIFY2(
                s.r.field() && s.r.field()->hasFocus(), qPrintable(u"opening %1"_s.arg(opening)));
            if (!query.isEmpty())
                QVERIFY(xdotool({ u"type"_s, query }));
            QTRY_COMPARE(s.r.model().query(), query);
            QTest::qWait(100);
            QLineEdit* field = s.r.field();
            fields.append(X11Probe::onScreen(
                s.r.display, s.panelWindow(), field->mapTo(&s.r.panel(), QPoint(0, 0))));
            const qsizetype rows = s.r.model().search().items().size();
            QVERIFY(opening == 1 ? rows > 5 : rows == (opening == 2 ? 1 : 0));
            // With a query, the first Escape empties it; then one Escape closes.
            if (!query.isEmpty()) {
                QVERIFY(xdotool({ u"key"_s, u"Escape"_s }));
                QTRY_VERIFY(s.r.model().query().isEmpty());
                QVERIFY(s.r.controller->isVisible());
            }
            QVERIFY(xdotool({ u"key"_s, u"Escape"_s }));
            QTRY_VERIFY2(!s.r.controller->isVisible(), qPrintable(u"opening %1"_s.arg(opening)));
            QTRY_COMPARE(X11Probe::activeWindow(s.r.display), quint32(editor.id()));
        }
        QCOMPARE(fields.at(1), fields.at(0));
        QCOMPARE(fields.at(2), fields.at(0));

        // Opened and closed at once, with nothing typed.
        for (int opening = 1; opening <= 3; ++opening) {
            QVERIFY(xdotool({ u"key"_s, u"alt+space"_s }));
            QTRY_COMPARE(X11Probe::activeWindow(s.r.display), s.panelWindow());
            QTRY_VERIFY(s.r.field() && s.r.field()->hasFocus());
            QVERIFY(xdotool({ u"key"_s, u"Escape"_s }));
            QTRY_VERIFY2(!s.r.controller->isVisible(), qPrintable(u"opening %1"_s.arg(opening)));
        }
    }

    void aTakenKeyIsToldAndTheOthersWork()
    {
        AltSpaceHolder other;
        QVERIFY(other.grab());
        ShortcutRig s;
        QTest::ignoreMessage(
            QtInfoMsg, "Tavio: raccourci pris par une autre application : Alt+Espace");
        s.shortcuts->registerShortcuts(true);
        QCOMPARE(s.r.glanceTitle(), u"Raccourci pris : Alt+Espace"_s);

        QVERIFY(xdotool({ u"key"_s, u"alt+space"_s }));
        QVERIFY(xdotool({ u"key"_s, u"alt+shift+v"_s }));
        QTRY_VERIFY(s.r.controller->isVisible());
        QVERIFY(s.r.model().mode() == LauncherMode::clipboard);
        QTRY_COMPARE(X11Probe::activeWindow(s.r.display), s.panelWindow());
        other.ungrab();
    }
};

TAVIO_TEST(LauncherX11Test)
#include "LauncherX11Test.moc"
