// The toast panel on a real X display with a window manager: where it shows, its hints, the
// focus it leaves alone, and the bars it stays under.
#include "../Assistant/AssistantRig.h"

#include "Platform/XcbDisplay.h"
#include "Tavio/Notch/LiveToasts.h"
#include "Tavio/Notch/ToastCard.h"
#include "Tavio/Notch/ToastController.h"
#include "Tavio/Notch/ToastPanel.h"
#include "Tavio/Notch/ToastStackView.h"
#include "support/OtherWindow.h"
#include "support/TestMain.h"
#include "support/X11Probe.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;

using namespace X11Probe;

namespace {

// A bar of another client along the screen's top edge, reserving that strip (EWMH struts).
class TopBar {
public:
    explicit TopBar(int height)
    {
        // A connection of its own, apart from Qt's, makes the window manager treat the bar as
        // another program's window. The null name means the display in DISPLAY.
        m_connection = xcb_connect(nullptr, nullptr);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0,
            screen->width_in_pixels, uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
            screen->root_visual, 0, nullptr);
        // The type and both struts are set before the window is mapped, so the window manager
        // finds them when it first handles the bar.
        const uint32_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window,
            atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dock);
        // The order is left, right, top, bottom, so only the top edge is reserved.
        const uint32_t strut[4] = { 0, 0, uint32_t(height), 0 };
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, atom("_NET_WM_STRUT"),
            XCB_ATOM_CARDINAL, 32, 4, strut);
        // The same four widths, then a start and an end for each edge. The top strip runs from 0
        // to the last column, so a screen 1920 wide ends at 1919.
        const uint32_t partial[12] = { 0, 0, uint32_t(height), 0, 0, 0, 0, 0, 0,
            uint32_t(screen->width_in_pixels - 1), 0, 0 };
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window,
            atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12, partial);
        xcb_map_window(m_connection, m_window);
        // xcb buffers its requests, and nothing after this waits for a reply that would send them.
        xcb_flush(m_connection);
    }
    // When the connection closes, the X server destroys the window, and the reserved strip goes
    // with it.
    ~TopBar() { xcb_disconnect(m_connection); }
    // A copy would close the same connection a second time.
    TopBar(const TopBar&) = delete;
    TopBar& operator=(const TopBar&) = delete;

private:
    // Waits for the server's answer and creates the name if it doesn't exist yet. The reply
    // belongs to the caller, so the value is read before it is freed; without a reply the result
    // is XCB_ATOM_NONE.
    uint32_t atom(const char* name)
    {
        auto* reply = xcb_intern_atom_reply(m_connection,
            xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const uint32_t value = reply ? reply->atom : uint32_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_window;
};

// The order of members matters: the controller refers to the assistant, the display and the
// settings above it.
struct X11Rig {
    AssistantRig rig;
    Assistant& assistant = rig.make();
    XcbDisplay display;
    ToastController controller { assistant, display, rig.defaults, true };

    // winId() creates the native window if there is none yet, so the id can be asked for before
    // the panel is shown.
    quint32 window() { return quint32(controller.panel().winId()); }
    ToastStackView& view() { return controller.view().stackView(); }
};

} // namespace

// Two kinds of time meet here. The X server and the window manager answer in real time, so their
// effects are polled with QTRY; the controller's delays follow the rig's clock and pass only with
// advance().
class ToastPanelX11Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // If either check fails, Qt Test runs none of the other tests, which would make no sense on
    // another platform.
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the test session gives an X display");
        QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
    }

    void showsAtTheCornerAndLeavesTheFocusAlone()
    {
        // The _ba literal takes its length from the source text, so the zero bytes inside are
        // kept.
        OtherWindow editor("editor\0Editor\0"_ba);
        X11Rig r;
        XcbDisplay& display = r.display;
        editor.activate();
        // Waits until the other window really has the focus; otherwise the later comparisons would
        // prove nothing.
        QTRY_COMPARE(activeWindow(display), quint32(editor.id()));

        r.assistant.receive(note(u"ntfy:1"_s, Level::interrupt, u"Serveur en panne"_s));
        QTRY_VERIFY(r.controller.panel().isVisible());
        // Qt's visible flag comes first; this one asks the X server whether the window is really
        // mapped.
        QTRY_VERIFY(viewable(display, r.window()));
        const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
        QTRY_COMPARE(onScreen(display, r.window(), QPoint()),
            QPoint(avail.x() + avail.width() - 372 - 4, avail.y()));
        // Taking the focus would show only after a while, and a polling check would pass at once.
        // So the test waits first and then compares once.
        QTest::qWait(300);
        QCOMPARE(activeWindow(display), quint32(editor.id()));

        // Above the others, on every desktop, out of the task bar, as far as the window manager
        // knows these states.
        const QList<quint32> supported = atoms(display, display.root(), "_NET_SUPPORTED");
        // Staying above is required of the window manager used here; the other two states are
        // checked only if it lists them as supported.
        QVERIFY(supported.contains(display.atom("_NET_WM_STATE_ABOVE")));
        for (const char* state :
            { "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR" })
            if (supported.contains(display.atom(state)))
                QTRY_VERIFY2(
                    atoms(display, r.window(), "_NET_WM_STATE").contains(display.atom(state)),
                    state);
        const auto desktop
            = display.property(r.window(), display.atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL);
        // The size is checked before the four bytes are read as a number. 0xFFFFFFFF stands for
        // all desktops.
        QVERIFY(desktop && desktop->size() == 4);
        QCOMPARE(*reinterpret_cast<const quint32*>(desktop->constData()), 0xFFFFFFFFu);

        // Closed with a real click: the card goes, the focus stays.
        ToastCard* card = r.view().card(u"ntfy:1"_s);
        QVERIFY(card);
        auto* close = card->findChild<QAbstractButton*>(u"close"_s);
        // The button's centre is mapped to the panel first and then to the screen, as the pointer
        // is moved in screen coordinates.
        const QPoint at = onScreen(
            display, r.window(), close->mapTo(&r.controller.panel(), close->rect().center()));
        // The click goes through the X server and the window manager, unlike QTest::mouseClick, so
        // it could move the focus. --sync waits until the pointer has arrived before the button is
        // pressed.
        QCOMPARE(QProcess::execute(u"xdotool"_s,
                     { u"mousemove"_s, u"--sync"_s, QString::number(at.x()),
                         QString::number(at.y()), u"click"_s, u"1"_s }),
            0);
        QTRY_VERIFY(r.assistant.notices().toasts().cards.isEmpty());
        QTest::qWait(300);
        QCOMPARE(activeWindow(display), quint32(editor.id()));
        // The delay before hiding is on the rig's clock, so it passes here without a real wait;
        // only the unmapping is polled.
        r.rig.advance(ToastController::delayMs);
        QTRY_VERIFY(!viewable(display, r.window()));
    }

    void staysUnderABarAlongTheTop()
    {
        X11Rig r;
        XcbDisplay& display = r.display;
        // Read first, as the session may already have a bar: with a top of 32 the new bar is 72
        // high and still adds 40.
        const int top = QGuiApplication::primaryScreen()->availableGeometry().top();
        TopBar bar(top + 40);
        // The panel is placed from the available area, so the notification is sent only after Qt
        // has learned of the smaller one.
        QTRY_COMPARE(QGuiApplication::primaryScreen()->availableGeometry().top(), top + 40);
        r.assistant.receive(note(u"ntfy:2"_s, Level::interrupt, u"Sous la barre"_s));
        QTRY_VERIFY(viewable(display, r.window()));
        QTRY_COMPARE(onScreen(display, r.window(), QPoint()).y(), top + 40);
    }
};

TAVIO_TEST(ToastPanelX11Test)
#include "ToastPanelX11Test.moc"
