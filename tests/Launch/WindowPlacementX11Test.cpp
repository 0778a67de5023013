#include "Base/Defaults.h"
#include "Platform/HotKeysX11.h"
#include "Platform/WindowsX11.h"
#include "Platform/XcbDisplay.h"
#include "Tavio/Launch/WindowKeys.h"
#include "Tavio/Launch/WindowManager.h"

#include "support/FakeWorkspace.h"
#include "support/OpenboxKeys.h"
#include "support/OtherWindow.h"
#include "support/TaskOutcome.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Not this process: the test window says it belongs to another one.
constexpr quint32 otherPid = 4242;
constexpr quint32 ctrlAlt = WindowKeys::modifiers;

FrontApplication otherApp()
{
    return { u"xterm"_s, u"XTerm"_s, otherPid };
}

bool xrandr(const QStringList& arguments)
{
    return QProcess::execute(u"xrandr"_s, arguments) == 0;
}

// Whether Ctrl+Alt and the left arrow can be grabbed: a client of its own asks.
bool ctrlAltLeftFree()
{
    XcbDisplay display;
    HotKeysX11 keys(display);
    return keys.registerKey(90, 123, ctrlAlt, {}, {}) == HotKeys::registered;
}

// The display cut in two monitors side by side, 960 pixels wide each, for the object's life.
class TwoMonitors {
public:
    TwoMonitors()
    {
        m_made = xrandr({ u"--setmonitor"_s, u"gauche"_s, u"960/254x1080/286+0+0"_s, u"screen"_s })
            && xrandr({ u"--setmonitor"_s, u"droite"_s, u"960/254x1080/286+960+0"_s, u"none"_s });
    }
    ~TwoMonitors()
    {
        xrandr({ u"--delmonitor"_s, u"droite"_s });
        xrandr({ u"--delmonitor"_s, u"gauche"_s });
        // Best effort: the next test checks its own screens.
        [[maybe_unused]] const bool one
            = QTest::qWaitFor([] { return QGuiApplication::screens().size() == 1; });
    }
    TwoMonitors(const TwoMonitors&) = delete;
    TwoMonitors& operator=(const TwoMonitors&) = delete;
    bool made() const { return m_made; }

private:
    bool m_made = false;
};

// Another program's window, focused, and the windows of the display.
struct Desk {
    XcbDisplay display;
    WindowsX11 windows { display };
    OtherWindow window { "xterm\0XTerm\0"_ba };

    Desk()
    {
        window.setTitle("Terminal");
        window.setPid(otherPid);
        window.activate();
    }
    bool focused()
    {
        return QTest::qWaitFor(
            [this] { return windows.focused().value_or(FocusedWindow {}).id == window.id(); });
    }
    std::optional<bool> place(WindowAction action)
    {
        return Tasks::result(WindowManager::perform(windows, action, otherApp(), nullptr));
    }
    // Puts the window there and waits until it is.
    bool put(const QRect& frame)
    {
        return windows.setFrame(window.id(), frame)
            && QTest::qWaitFor([&] { return windows.frame(window.id()) == frame; });
    }
};

} // namespace

// Placing another program's window on the session's display under openbox, on one screen and
// on two, and the window keys pressed with xdotool.
class WindowPlacementX11Test : public QObject {
    Q_OBJECT

    std::optional<OpenboxWithout> m_openbox;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the test session gives an X display");
        QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
        // Openbox switches desktops with Ctrl+Alt and the arrows.
        m_openbox.emplace(QStringList { u"C-A-Left"_s, u"C-A-Right"_s, u"C-A-Up"_s, u"C-A-Down"_s },
            &ctrlAltLeftFree);
        QVERIFY2(ctrlAltLeftFree(), "Ctrl+Alt+Left is held by another client of the session");
    }
    void cleanupTestCase() { m_openbox.reset(); }

    void placesAWindowAndReadsItsFrameBack()
    {
        Desk desk;
        QVERIFY(desk.focused());
        const QList<ScreenArea> screens = desk.windows.screens();
        QCOMPARE(screens.size(), 1);
        QCOMPARE(screens.first().frame, QRect(0, 0, 1920, 1080));
        const QRect visible = screens.first().visible;

        // The frame holds the decorations: the window's own corner is inside it, below the
        // title bar.
        const std::optional<QRect> before = desk.windows.frame(desk.window.id());
        QVERIFY(before);
        QVERIFY(before->contains(desk.window.position()));
        QVERIFY(desk.window.position().y() > before->y());

        // A maximised window leaves that state to go where it is sent.
        desk.window.maximize();
        QTRY_VERIFY(desk.window.maximized());
        QCOMPARE(desk.place(WindowAction::leftHalf), std::optional(true));
        const QRect left(visible.x(), visible.y(), visible.width() / 2, visible.height());
        QTRY_COMPARE(desk.windows.frame(desk.window.id()), std::optional(left));
        QVERIFY(!desk.window.maximized());

        QCOMPARE(desk.place(WindowAction::bottomRight), std::optional(true));
        QTRY_COMPARE(desk.windows.frame(desk.window.id()),
            std::optional(QRect(visible.center().x() + 1, visible.center().y() + 1,
                visible.width() / 2, visible.height() / 2)));
        // Already there: placed, and nothing moves.
        QCOMPARE(desk.place(WindowAction::bottomRight), std::optional(true));

        // One screen: there is no next one.
        const std::optional<QRect> kept = desk.windows.frame(desk.window.id());
        QCOMPARE(desk.place(WindowAction::nextScreen), std::optional(false));
        QCOMPARE(desk.windows.frame(desk.window.id()), kept);
    }

    void twoMonitors()
    {
        Desk desk;
        QVERIFY(desk.focused());
        TwoMonitors monitors;
        QVERIFY(monitors.made());
        QTRY_COMPARE(desk.windows.screens().size(), qsizetype(2));
        const QList<ScreenArea> screens = desk.windows.screens();
        QCOMPARE(screens.at(0).frame, QRect(0, 0, 960, 1080));
        QCOMPARE(screens.at(1).frame, QRect(960, 0, 960, 1080));

        // The larger part on the right: the right one's left half.
        QVERIFY(desk.put(QRect(800, 100, 400, 300)));
        QCOMPARE(desk.place(WindowAction::leftHalf), std::optional(true));
        QTRY_COMPARE(desk.windows.frame(desk.window.id()), std::optional(QRect(960, 0, 480, 1080)));
        // Equal parts: the first screen's.
        QVERIFY(desk.put(QRect(760, 100, 400, 300)));
        QCOMPARE(desk.place(WindowAction::leftHalf), std::optional(true));
        QTRY_COMPARE(desk.windows.frame(desk.window.id()), std::optional(QRect(0, 0, 480, 1080)));
        // The next screen after the last is the first.
        QVERIFY(desk.put(QRect(1060, 100, 400, 300)));
        QCOMPARE(desk.place(WindowAction::nextScreen), std::optional(true));
        QTRY_COMPARE(
            desk.windows.frame(desk.window.id()), std::optional(QRect(100, 100, 400, 300)));
        QCOMPARE(desk.place(WindowAction::nextScreen), std::optional(true));
        QTRY_COMPARE(
            desk.windows.frame(desk.window.id()), std::optional(QRect(1060, 100, 400, 300)));
    }

    // A key another program holds is listed; the fifteen others place the window; a second
    // apply() holds each key once, and letting go of them frees them for others.
    void windowKeysOnTheDisplay()
    {
        TempEnv env;
        Defaults defaults(env.config() + u"/Tavio/defaults.json"_s);
        Desk desk;
        QVERIFY(desk.focused());
        TwoMonitors monitors;
        QVERIFY(monitors.made());
        QTRY_COMPARE(desk.windows.screens().size(), qsizetype(2));
        FakeWorkspace workspace;
        workspace.bringToFront(otherApp());

        XcbDisplay otherDisplay;
        HotKeysX11 otherProgram(otherDisplay);
        QCOMPARE(otherProgram.registerKey(1, 8, ctrlAlt, {}, {}), HotKeys::registered);

        HotKeysX11 hotKeys(desk.display);
        WindowKeys keys(hotKeys, desk.windows, workspace, defaults);
        keys.apply();
        keys.apply();
        QCOMPARE(keys.failed(), QStringList { u"Ctrl+Alt+C"_s });

        const QStringList chords { u"ctrl+alt+Left"_s, u"ctrl+alt+Right"_s, u"ctrl+alt+Up"_s,
            u"ctrl+alt+Down"_s, u"ctrl+alt+Return"_s, u"ctrl+alt+c"_s, u"ctrl+alt+u"_s,
            u"ctrl+alt+i"_s, u"ctrl+alt+j"_s, u"ctrl+alt+k"_s, u"ctrl+alt+d"_s, u"ctrl+alt+f"_s,
            u"ctrl+alt+g"_s, u"ctrl+alt+e"_s, u"ctrl+alt+t"_s, u"ctrl+alt+super+Right"_s };
        const QRect start(300, 300, 400, 300);
        for (qsizetype i = 0; i < chords.size(); ++i) {
            const QString& chord = chords.at(i);
            QVERIFY(desk.put(start));
            QCOMPARE(QProcess::execute(u"xdotool"_s, { u"key"_s, chord }), 0);
            if (chord == u"ctrl+alt+c"_s) {
                QTest::qWait(300);
                QVERIFY2(desk.windows.frame(desk.window.id()) == start, "another program's key");
            } else {
                QVERIFY2(
                    QTest::qWaitFor([&] { return desk.windows.frame(desk.window.id()) != start; }),
                    qPrintable(chord));
            }
        }
        // The last one sent the window to the next screen.
        QTRY_COMPARE(
            desk.windows.frame(desk.window.id()), std::optional(QRect(1260, 300, 400, 300)));

        // Let go of the keys: another program may have them now.
        defaults.set(u"windows.keys"_s, false);
        keys.apply();
        QVERIFY(keys.failed().isEmpty());
        QVERIFY(ctrlAltLeftFree());
    }
};

TAVIO_TEST(WindowPlacementX11Test)
#include "WindowPlacementX11Test.moc"
