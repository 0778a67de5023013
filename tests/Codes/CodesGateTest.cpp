#include "Codes/CodesGate.h"
#include "support/TestMain.h"

#include <QTest>

class CodesGateTest : public QObject {
    Q_OBJECT

    const QDateTime t = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    QDateTime after(double seconds) const { return t.addMSecs(qint64(seconds * 1000)); }

private Q_SLOTS:
    void newGateIsClosed()
    {
        for (const auto& window : { std::optional<double>(120), std::optional<double>() }) {
            const CodesGate gate(window);
            QVERIFY(!gate.isOpen(t));
            QVERIFY(!gate.isOpen(after(-1e6)));
            QVERIFY(!gate.isOpen(after(1e6)));
        }
    }

    void windowOfTwoMinutes()
    {
        CodesGate gate(120);
        gate.authenticated(true, t);
        QVERIFY(gate.isOpen(t));
        QVERIFY(gate.isOpen(after(119.9)));
        QVERIFY(!gate.isOpen(after(120)));
        QVERIFY(!gate.isOpen(after(500)));
        QVERIFY(!gate.isOpen(after(-1))); // clock set back

        // A failure changes nothing; a success restarts the window.
        gate.authenticated(false, after(100));
        QVERIFY(gate.isOpen(after(119.9)));
        QVERIFY(!gate.isOpen(after(120)));
        gate.authenticated(true, after(100));
        QVERIFY(gate.isOpen(after(219.9)));
        QVERIFY(!gate.isOpen(after(220)));
        QVERIFY(!gate.isOpen(after(99)));

        gate.lock();
        QVERIFY(!gate.isOpen(after(101)));
        QVERIFY(gate == CodesGate(120));
    }

    void withoutWindow()
    {
        CodesGate gate;
        gate.authenticated(true, t);
        QVERIFY(gate.isOpen(after(-1e6)));
        QVERIFY(gate.isOpen(after(1e9)));
        gate.lock();
        QVERIFY(!gate.isOpen(t));
        gate.lock();
        QVERIFY(!gate.isOpen(t));
    }

    void isAValue()
    {
        CodesGate gate(120);
        const CodesGate copy = gate;
        gate.authenticated(true, t);
        QVERIFY(!copy.isOpen(t));
        QVERIFY(!(gate == copy));
        QVERIFY(gate.window() == 120.0);
    }
};

TAVIO_TEST(CodesGateTest)
#include "CodesGateTest.moc"
