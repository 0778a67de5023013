#include "Platform/IdleXScreenSaver.h"
#include "Platform/XcbDisplay.h"

#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QDBusConnection>
#include <QTest>
#include <QThread>

// The session's screen saver as a desktop without X idle time offers it.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    uint idleMs = 0;
public Q_SLOTS:
    uint GetSessionIdleTime() { return idleMs; }
};

class IdleTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void growsWithoutInput()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "the test session gives an X display");
        XcbDisplay display;
        IdleXScreenSaver idle(display);
        const auto first = idle.secondsSinceLastInput();
        QVERIFY(first);
        QVERIFY(*first >= 0);
        QThread::msleep(400);
        const auto second = idle.secondsSinceLastInput();
        QVERIFY(second);
        QVERIFY2(*second >= *first + 0.3,
            qPrintable(QStringLiteral("%1 then %2").arg(*first).arg(*second)));
    }

    void nothingWithoutDisplay()
    {
        TempEnv env;
        env.unsetVariable("DISPLAY");
        XcbDisplay display;
        IdleXScreenSaver idle(display);
        QVERIFY(!idle.secondsSinceLastInput());
    }

    void screenSaverWhereXTellsNothing()
    {
        TempEnv env;
        env.unsetVariable("DISPLAY");
        FakeScreenSaver saver;
        saver.idleMs = 125'500;
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver,
            QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        XcbDisplay display;
        IdleXScreenSaver idle(display);
        QCOMPARE(idle.secondsSinceLastInput(), std::optional(125.5));
        bus.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
        QVERIFY(!idle.secondsSinceLastInput());
    }
};

TAVIO_TEST(IdleTest)
#include "IdleTest.moc"
