/*
 * Checks FocusMode's answers against a fake status that is switched on and then made unavailable,
 * and that a request runs its callback before returning when it has a context.
 */
#include "Tavio/Assistant/FocusMode.h"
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
        QVERIFY(FocusMode::authorized(status));
        QVERIFY(!FocusMode::refused(status));
        status.set(true);
        QVERIFY(FocusMode::isOn(status));
        // A desktop that cannot tell: refused, and never on.
        status.setAvailable(false);
        // The fake was last set on, so being unavailable outweighs that.
        QVERIFY(!FocusMode::isOn(status));
        QVERIFY(!FocusMode::authorized(status));
        QVERIFY(FocusMode::refused(status));
    }

    void requestAnswersAtOnce()
    {
        QObject context;
        int answered = 0;
        FocusMode::request(&context, [&] { ++answered; });
        QCOMPARE(answered, 1);
        // With a null context the callback is not run and the count stays at 1.
        FocusMode::request(nullptr, [&] { ++answered; });
        QCOMPARE(answered, 1);
    }
};

TAVIO_TEST(FocusModeTest)
#include "FocusModeTest.moc"
