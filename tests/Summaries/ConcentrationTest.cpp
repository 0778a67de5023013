/*
 * Checks a timed period against instants handed in by the test, so no real clock is read. The
 * table test sets now at a chosen distance from one fixed end and expects the time left, rounded
 * up to the second; the other test starts and stops a period and compares the state it leaves.
 */
#include "Summaries/Concentration.h"
#include "support/TestMain.h"

#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {
const QDateTime end = QDateTime(QDate(2025, 6, 2), QTime(10, 50), QTimeZone::utc());
}

class ConcentrationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void countdown_data()
    {
        QTest::addColumn<qint64>("msBefore");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("shown");
        QTest::newRow("at the end") << qint64(0) << false << QString();
        QTest::newRow("after the end") << qint64(-1000) << false << QString();
        QTest::newRow("0.2 s before") << qint64(200) << true << u"0:01"_s;
        QTest::newRow("1 s before") << qint64(1000) << true << u"0:01"_s;
        QTest::newRow("9 s before") << qint64(9000) << true << u"0:09"_s;
        // Part seconds round up: 59.5 s counts as 60 and reads 1:00, just as 0.2 s still reads
        // 0:01.
        QTest::newRow("59.5 s before") << qint64(59500) << true << u"1:00"_s;
        QTest::newRow("61 s before") << qint64(61000) << true << u"1:01"_s;
        QTest::newRow("3000 s before") << qint64(3000000) << true << u"50:00"_s;
        // 4000 s is 66 × 60 + 40: the minutes run past 59, with no hours field.
        QTest::newRow("past an hour") << qint64(4000000) << true << u"66:40"_s;
    }
    void countdown()
    {
        QFETCH(qint64, msBefore);
        QFETCH(bool, on);
        QFETCH(QString, shown);
        const Concentration running { end };
        // A negative msBefore puts now after the end: -1000 gives one second past it.
        const QDateTime now = end.addMSecs(-msBefore);
        QCOMPARE(running.isOn(now), on);
        QCOMPARE(running.countdown(now).value_or(QString()), shown);
        QVERIFY(!Concentration {}.isOn(now));
        QCOMPARE(Concentration {}.countdown(now), std::nullopt);
    }

    void startAndStop()
    {
        const QDateTime now = end;
        Concentration period;
        period.start(25, now);
        QCOMPARE(period.until, std::optional(now.addSecs(1500)));
        QCOMPARE(period.countdown(now), std::optional(u"25:00"_s));
        period.stop();
        QVERIFY(!period.isOn(now));
        QCOMPARE(period, Concentration {});
        QCOMPARE(Concentration::choices(), QList<int>({ 25, 50 }));
    }
};

TAVIO_TEST(ConcentrationTest)
#include "ConcentrationTest.moc"
