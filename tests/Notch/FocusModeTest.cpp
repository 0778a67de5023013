#include "Tavio/Notch/FocusMode.h"
#include "support/FakeFocusStatus.h"
#include "support/TestMain.h"

#include <QTest>

class FocusModeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void followsTheDesktop()
    {
        FakeFocusStatus status;
        QVERIFY(!FocusMode::isOn(status));
        status.set(true);
        QVERIFY(FocusMode::isOn(status));
        QVERIFY(!FocusMode::refused());
    }

    void requestAnswersOnTheNextTurn()
    {
        QObject context;
        int answered = 0;
        FocusMode::request(&context, [&] { ++answered; });
        QCOMPARE(answered, 0);
        QCoreApplication::processEvents();
        QCOMPARE(answered, 1);

        // A context gone before the answer takes it with it.
        auto* gone = new QObject;
        FocusMode::request(gone, [&] { ++answered; });
        delete gone;
        QCoreApplication::processEvents();
        QCOMPARE(answered, 1);
    }
};

TAVIO_TEST(FocusModeTest)
#include "FocusModeTest.moc"
