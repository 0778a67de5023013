// The notch panel on a real X display with a window manager: its hints as the window manager
// sees them, and the keyboard, which only a click in a text field takes.
#include "Platform/XcbDisplay.h"
#include "Tavio/Shell/NotchPanel.h"
#include "support/OtherWindow.h"
#include "support/TestMain.h"
#include "support/X11Probe.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;

using namespace X11Probe;

namespace {

void click(XcbDisplay& display, QWidget& widget)
{
    QCOMPARE(pointAt(display, widget, true), 0);
}

// A panel holding a button and a text field, mapped where the window manager puts docks.
struct PanelRig {
    XcbDisplay display;
    NotchPanel panel { display };
    QWidget* content = new QWidget;
    QPushButton* button = new QPushButton(u"Bouton"_s, content);
    QLineEdit* field = new QLineEdit(content);
    quint32 window = 0;

    PanelRig()
    {
        auto* row = new QHBoxLayout(content);
        row->addWidget(button);
        row->addWidget(field);
        panel.setContent(content);
        panel.setGeometry(700, 0, 480, 90);
        panel.show();
        window = quint32(panel.winId());
    }
};

} // namespace

class NotchPanelX11Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the test session gives an X display");
        QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
        // As the application names itself.
        QCoreApplication::setApplicationName(u"Tavio"_s);
        QGuiApplication::setDesktopFileName(u"fr.vun.tavio"_s);
    }

    void hintsAsTheWindowManagerSeesThem()
    {
        PanelRig r;
        QVERIFY(QTest::qWaitForWindowExposed(&r.panel));
        XcbDisplay& display = r.display;
        // Once mapped, the window manager keeps the states it knows (openbox has no sticky
        // state: the desktop below says it).
        const QList<quint32> supported = atoms(display, display.root(), "_NET_SUPPORTED");
        QVERIFY(supported.contains(display.atom("_NET_WM_STATE_ABOVE")));
        for (const char* state : { "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY",
                 "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER" })
            if (supported.contains(display.atom(state)))
                QTRY_VERIFY2(
                    atoms(display, r.window, "_NET_WM_STATE").contains(display.atom(state)), state);
        QCOMPARE(atoms(display, r.window, "_NET_WM_WINDOW_TYPE").value(0),
            display.atom("_NET_WM_WINDOW_TYPE_DOCK"));
        const auto desktop
            = display.property(r.window, display.atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL);
        QVERIFY(desktop && desktop->size() == 4);
        QCOMPARE(*reinterpret_cast<const quint32*>(desktop->constData()), 0xFFFFFFFFu);
        const auto wmClass = display.property(r.window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
        QCOMPARE(wmClass.value_or(QByteArray()), "tavio\0Tavio\0"_ba);
        const auto name
            = display.property(r.window, display.atom("_NET_WM_NAME"), display.atom("UTF8_STRING"));
        QCOMPARE(name.value_or(QByteArray()), "Tavio"_ba);
        // WM_HINTS: the input flag set, and false.
        const auto hints = display.property(r.window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS);
        QVERIFY(hints && hints->size() >= 8);
        const auto* fields = reinterpret_cast<const quint32*>(hints->constData());
        QVERIFY(fields[0] & 1);
        QCOMPARE(fields[1], 0u);

        // Without a compositing manager, the window is cut to the shape.
        QPainterPath shape;
        shape.addRoundedRect(QRectF(0, 0, 480, 90), 10, 10);
        r.panel.setShape(shape);
        QVERIFY(!r.panel.mask().isEmpty());
        QVERIFY(!r.panel.mask().contains(QPoint(0, 89)));
    }

    void onlyATextFieldTakesTheKeyboard()
    {
        OtherWindow editor("editor\0Editor\0"_ba);
        PanelRig r;
        XcbDisplay& display = r.display;
        QVERIFY(QTest::qWaitForWindowExposed(&r.panel));
        QTRY_VERIFY(viewable(display, r.window));
        editor.activate();
        QTRY_COMPARE(activeWindow(display), quint32(editor.id()));

        // A button works, and the focus stays where it was.
        int clicks = 0;
        connect(r.button, &QPushButton::clicked, this, [&clicks] { ++clicks; });
        click(display, *r.button);
        QTRY_COMPARE(clicks, 1);
        QTest::qWait(300);
        QCOMPARE(activeWindow(display), quint32(editor.id()));
        QVERIFY(!r.panel.hasKeyboard());

        // A text field takes it, and the typing lands there.
        click(display, *r.field);
        QTRY_COMPARE(activeWindow(display), r.window);
        QTRY_VERIFY(r.panel.hasKeyboard());
        QTRY_VERIFY(r.field->hasFocus());
        QCOMPARE(
            QProcess::execute(u"xdotool"_s, { u"type"_s, u"--delay"_s, u"20"_s, u"abc"_s }), 0);
        QTRY_COMPARE(r.field->text(), u"abc"_s);

        // Given up, it goes back to the window that had it; the panel stays on screen.
        r.panel.giveUpKeyboard();
        QTRY_COMPARE(activeWindow(display), quint32(editor.id()));
        QTRY_VERIFY(!r.panel.hasKeyboard());
        QTRY_VERIFY(viewable(display, r.window));
        QVERIFY(r.panel.isVisible());
        const auto hints = display.property(r.window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS);
        QVERIFY(hints && hints->size() >= 8);
        QCOMPARE(reinterpret_cast<const quint32*>(hints->constData())[1], 0u);
        // And a button click after that still leaves it there.
        click(display, *r.button);
        QTRY_COMPARE(clicks, 2);
        QTest::qWait(300);
        QCOMPARE(activeWindow(display), quint32(editor.id()));
    }
};

TAVIO_TEST(NotchPanelX11Test)
#include "NotchPanelX11Test.moc"
