#include "Platform/ActiveWindowX11.h"
#include "Platform/WorkspaceDesktop.h"
#include "Platform/XcbDisplay.h"

#include "support/OtherWindow.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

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
    }

    void nothingWithoutDisplay()
    {
        TempEnv env;
        env.unsetVariable("DISPLAY");
        XcbDisplay display;
        ActiveWindowX11 active(display);
        QVERIFY(!active.windowClass());
        QVERIFY(!WorkspaceDesktop(display).frontApplication());
    }
};

TAVIO_TEST(ActiveWindowTest)
#include "ActiveWindowTest.moc"
