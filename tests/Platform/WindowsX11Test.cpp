/*
 * Runs WindowsX11 and TextTyperXTest against a real X display, with OtherWindow and a QLineEdit as
 * the windows acted on, and then checks that both report themselves unavailable once
 * WAYLAND_DISPLAY is set. Focus changes and key strokes travel through the X server and the window
 * manager, so their effects are polled for and not read at once.
 */
#include "Platform/WindowsX11.h"
#include "Platform/TextTyperXTest.h"
#include "Platform/XcbDisplay.h"

#include "support/OtherWindow.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

// The focused window and typing, on the session's display under its window manager.
class WindowsX11Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void focusedWindowAndActivation()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the test session gives an X display");
        XcbDisplay display;
        WindowsX11 windows(display);
        // The data holds two strings, each ended by a zero byte. QByteArrayLiteral keeps the whole
        // of it, where building from a plain char pointer would stop at the first zero.
        OtherWindow browser(QByteArrayLiteral("firefox-esr\0Firefox-esr\0"));
        browser.setTitle("Connexion à GitHub — Mozilla Firefox");
        OtherWindow terminal(QByteArrayLiteral("xterm\0XTerm\0"));
        // The byte E9 is é in Latin-1 and is not valid UTF-8 here, so the title read back below
        // must have been decoded as Latin-1.
        terminal.setLegacyTitle("caf\xe9");

        browser.activate();
        // focused() may be empty while the focus moves, so a default window stands in until the
        // right id shows up.
        QTRY_COMPARE(windows.focused().value_or(FocusedWindow {}).id, quint32(browser.id()));
        QCOMPARE(windows.focused()->title, u"Connexion à GitHub — Mozilla Firefox"_s);

        QVERIFY(windows.activate(terminal.id()));
        QTRY_COMPARE(windows.focused().value_or(FocusedWindow {}).id, quint32(terminal.id()));
        QCOMPARE(windows.focused()->title, u"café"_s);
    }

    void typesIntoTheFocusedWindow()
    {
        XcbDisplay display;
        TextTyperXTest typer(display);
        QVERIFY(typer.available());
        QLineEdit field;
        field.setWindowTitle(u"Champ"_s);
        field.show();
        field.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&field));

        // Shift where the keyboard map wants it.
        QVERIFY(typer.type(u"492 039 Ab#"_s));
        QTRY_COMPARE(field.text(), u"492 039 Ab#"_s);

        // A character without a key: nothing at all is typed.
        field.clear();
        QVERIFY(!typer.type(u"12€"_s));
        // "1" and "2" do have keys, so this pause gives any stray key stroke time to arrive before
        // the field is found empty.
        QTest::qWait(100);
        QCOMPARE(field.text(), QString());
    }

    void nothingInAWaylandSession()
    {
        TempEnv env;
        // Set before the display object is built; DISPLAY itself is left as it was.
        env.setVariable("WAYLAND_DISPLAY", "wayland-0");
        XcbDisplay display;
        WindowsX11 windows(display);
        TextTyperXTest typer(display);
        QVERIFY(!windows.available());
        QCOMPARE(windows.focused(), std::nullopt);
        QVERIFY(!windows.activate(1));
        QCOMPARE(windows.frame(1), std::nullopt);
        QVERIFY(!windows.unmaximize(1));
        QVERIFY(!windows.setFrame(1, QRect(0, 0, 200, 100)));
        QVERIFY(windows.screens().isEmpty());
        QVERIFY(!typer.available());
        QVERIFY(!typer.type(u"1"_s));
    }
};

TAVIO_TEST(WindowsX11Test)
#include "WindowsX11Test.moc"
