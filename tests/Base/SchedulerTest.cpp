#include "Base/Scheduler.h"
#include "Base/Clock.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

class SchedulerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runsWhenDueInOrder()
    {
        TestClock clock;
        Scheduler scheduler(clock);
        QStringList ran;
        scheduler.schedule(300, [&] { ran << u"c"_s; });
        scheduler.schedule(100, [&] { ran << u"a"_s; });
        const Scheduler::Id dropped = scheduler.schedule(200, [&] { ran << u"dropped"_s; });
        scheduler.schedule(200, [&] {
            ran << u"b"_s;
            // Due at once: runs in the same pass; due later: waits.
            scheduler.schedule(0, [&] { ran << u"b+0"_s; });
            scheduler.schedule(500, [&] { ran << u"b+500"_s; });
        });
        scheduler.cancel(dropped);
        QVERIFY(!scheduler.isPending(dropped));

        clock.advance(99);
        scheduler.runDue();
        QCOMPARE(ran, QStringList());
        clock.advance(201);
        scheduler.runDue();
        QCOMPARE(ran, QStringList({ u"a"_s, u"b"_s, u"b+0"_s, u"c"_s }));
        QCOMPARE(scheduler.pendingCount(), 1);
        clock.advance(400);
        scheduler.runDue();
        QCOMPARE(ran.last(), u"b+500"_s);
        QCOMPARE(scheduler.pendingCount(), 0);
    }

    void delayKeepsOneTask()
    {
        TestClock clock;
        Scheduler scheduler(clock);
        int first = 0, second = 0;
        {
            Delay delay(scheduler);
            delay.start(1000, [&] { ++first; });
            clock.advance(500);
            delay.start(1000, [&] { ++second; });
            QVERIFY(delay.isPending());
            clock.advance(600);
            scheduler.runDue();
            QCOMPARE(first, 0);
            QCOMPARE(second, 0);
            clock.advance(400);
            scheduler.runDue();
            QCOMPARE(second, 1);
            QVERIFY(!delay.isPending());
            delay.start(10, [&] { ++first; });
        }
        // A delay that goes away takes its task with it.
        clock.advance(100);
        scheduler.runDue();
        QCOMPARE(first, 0);
    }

    void wakesOnTheSystemClock()
    {
        SystemClock clock;
        Scheduler scheduler(clock);
        bool ran = false;
        scheduler.schedule(20, [&] { ran = true; });
        QTRY_VERIFY_WITH_TIMEOUT(ran, 2000);
    }
};

TAVIO_TEST(SchedulerTest)
#include "SchedulerTest.moc"
