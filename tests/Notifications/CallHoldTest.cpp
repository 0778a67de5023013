#include "Notifications/CallHold.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

class CallHoldTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Samples as "b" (busy) and "i" (idle); changes marks the samples that changed the state.
    void samples_data()
    {
        QTest::addColumn<bool>("startInCall");
        QTest::addColumn<QString>("samples");
        QTest::addColumn<QString>("changes");
        QTest::addColumn<bool>("inCall");

        QTest::newRow("enter on the second busy") << false << u"bibb"_s << u"...x"_s << true;
        QTest::newRow("leave on the third idle, busy resets")
            << true << u"iibiii"_s << u".....x"_s << false;
        QTest::newRow("agreeing samples change nothing") << true << u"bbbb"_s << u"...."_s << true;
        QTest::newRow("in and out") << false << u"bbiii"_s << u".x..x"_s << false;
    }

    void samples()
    {
        QFETCH(bool, startInCall);
        QFETCH(QString, samples);
        QFETCH(QString, changes);
        QFETCH(bool, inCall);
        CallHold hold;
        if (startInCall) {
            hold.sample(true);
            hold.sample(true);
            QVERIFY(hold.inCall);
        }
        QString got;
        for (QChar s : samples)
            got += hold.sample(s == u'b') ? u'x' : u'.';
        QCOMPARE(got, changes);
        QCOMPARE(hold.inCall, inCall);
    }

    void enteringACallAndHeldNotifications()
    {
        const QDateTime now = TestClock::defaultStart();
        CallHold plain;
        plain.hold(u"a"_s, true);
        plain.sample(true);
        plain.sample(true);
        QVERIFY(plain.held.isEmpty() && !plain.heldInterrupt);

        CallHold meeting;
        meeting.startManual(now.addSecs(600), now);
        meeting.hold(u"a"_s, true);
        meeting.sample(true);
        meeting.sample(true);
        QCOMPARE(meeting.held, QStringList { u"a"_s });
        QCOMPARE(meeting.heldInterrupt, u"a"_s);
    }

    void startManual()
    {
        const QDateTime now = TestClock::defaultStart();
        CallHold hold;
        hold.startManual(now.addSecs(60), now);
        hold.hold(u"a"_s, false);
        hold.startManual(now.addSecs(30), now.addSecs(10)); // running: replaced, held kept
        QCOMPARE(hold.manualUntil, now.addSecs(30));
        QCOMPARE(hold.held, QStringList { u"a"_s });
        hold.startManual(now.addSecs(600), now.addSecs(30)); // passed: starts afresh
        QVERIFY(hold.held.isEmpty());

        CallHold inCall;
        inCall.sample(true);
        inCall.sample(true);
        inCall.hold(u"b"_s, false);
        inCall.startManual(now.addSecs(60), now);
        QCOMPARE(inCall.held, QStringList { u"b"_s });

        QVERIFY(!hold.holding(now.addSecs(600))); // strict comparison
        QVERIFY(hold.holding(now.addSecs(599)));
        hold.stopManual();
        QVERIFY(!hold.manualUntil && !hold.holding(now));
    }

    void holdAndSummary()
    {
        CallHold hold;
        QCOMPARE(hold.summary(), std::nullopt);
        hold.hold(u"a"_s, false);
        QCOMPARE(hold.summary(), u"1 notification t\u2019attend."_s);
        hold.hold(u"b"_s, true);
        hold.hold(u"a"_s, true);
        QCOMPARE(hold.held, (QStringList { u"a"_s, u"b"_s }));
        QCOMPARE(hold.heldInterrupt, u"a"_s);
        QCOMPARE(hold.summary(), u"2 notifications t\u2019attendent."_s);
        for (int i = 0; i < 1200; ++i)
            hold.hold(QString::number(i), false);
        QCOMPARE(hold.summary(), u"1202 notifications t\u2019attendent."_s);
        hold.clear();
        QVERIFY(hold.held.isEmpty() && !hold.heldInterrupt);
    }

    void equalityIncludesTheStreak()
    {
        CallHold a;
        CallHold b;
        QVERIFY(a == b);
        a.sample(true);
        QVERIFY(!(a == b));
    }
};

TAVIO_TEST(CallHoldTest)
#include "CallHoldTest.moc"
