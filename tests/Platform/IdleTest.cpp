#include "Platform/IdleXScreenSaver.h"
#include "Platform/XcbDisplay.h"

#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QTest>
#include <QThread>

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
};

TAVIO_TEST(IdleTest)
#include "IdleTest.moc"
