#include "Summaries/DayEndSchedule.h"
#include "Base/Defaults.h"
#include "Summaries/DayEnd.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include "SummaryTestData.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace SummaryTestData;

class DayEndScheduleTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void from_data()
    {
        QTest::addColumn<QVariant>("storedOn"); // invalid: nothing stored
        QTest::addColumn<QVariant>("storedMinutes");
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("minutes");

        QTest::newRow("nothing stored") << QVariant() << QVariant() << false << 1080;
        QTest::newRow("on, 0") << QVariant(true) << QVariant(0) << true << 0;
        QTest::newRow("1439 stays") << QVariant(true) << QVariant(1439) << true << 1439;
        QTest::newRow("1440") << QVariant(true) << QVariant(1440) << true << 1080;
        QTest::newRow("5000") << QVariant(true) << QVariant(5000) << true << 1080;
        QTest::newRow("-1") << QVariant(true) << QVariant(-1) << true << 1080;
        QTest::newRow("past 32 bits")
            << QVariant(true) << QVariant(qlonglong(1) << 32 | 600) << true << 1080;
        QTest::newRow("text") << QVariant(true) << QVariant(u"600"_s) << true << 1080;
        QTest::newRow("double") << QVariant(true) << QVariant(600.0) << true << 1080;
        QTest::newRow("bool") << QVariant(true) << QVariant(true) << true << 1080;
        QTest::newRow("off, 600") << QVariant(false) << QVariant(600) << false << 600;
        QTest::newRow("on as text") << QVariant(u"true"_s) << QVariant(600) << false << 600;
        QTest::newRow("on as integer") << QVariant(1) << QVariant() << false << 1080;
    }

    void from()
    {
        QFETCH(QVariant, storedOn);
        QFETCH(QVariant, storedMinutes);
        QFETCH(bool, on);
        QFETCH(int, minutes);

        TempEnv env;
        Defaults defaults(env.path(u"defaults.json"_s));
        if (storedOn.isValid())
            defaults.set(DayEndSchedule::onKey, storedOn);
        if (storedMinutes.isValid())
            defaults.set(DayEndSchedule::minutesKey, storedMinutes);
        const DayEndSchedule schedule = DayEndSchedule::from(defaults);
        QCOMPARE(schedule.on, on);
        QCOMPARE(schedule.minutes, minutes);
    }

    void damagedFileReadsAsDefaults()
    {
        TempEnv env;
        const QString path = env.path(u"defaults.json"_s);
        QVERIFY(env.writeFile(
            path, "{\"dayEnd.on\": {\"bool\": true}, \"dayEnd.minutes\": {\"int\": 600}, \"x\": "));
        const Defaults defaults(path);
        QVERIFY(DayEndSchedule::from(defaults) == (DayEndSchedule { false, 1080 }));
    }

    void isDue_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QDateTime>("last"); // invalid: none
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("due");

        const QDateTime none;
        const QDateTime yesterday = inParis(2025, 3, 3, 18, 5);
        QTest::newRow("off at 18:00") << false << 1080 << none << inParis(2025, 3, 4, 18) << false;
        QTest::newRow("off late") << false << 0 << yesterday << inParis(2025, 3, 4, 23, 59)
                                  << false;
        QTest::newRow("17:59:59") << true << 1080 << yesterday << inParis(2025, 3, 4, 17, 59, 59)
                                  << false;
        QTest::newRow("18:00:00") << true << 1080 << yesterday << inParis(2025, 3, 4, 18) << true;
        QTest::newRow("23:59") << true << 1080 << yesterday << inParis(2025, 3, 4, 23, 59) << true;
        QTest::newRow("last earlier today")
            << true << 1080 << inParis(2025, 3, 4, 8) << inParis(2025, 3, 4, 19) << false;
        QTest::newRow("no last, 18:00") << true << 1080 << none << inParis(2025, 3, 4, 18) << true;
        QTest::newRow("no last, 17:00") << true << 1080 << none << inParis(2025, 3, 4, 17) << false;
        QTest::newRow("minutes 0 at midnight") << true << 0 << none << inParis(2025, 3, 4) << true;
        QTest::newRow("1439 a minute early")
            << true << 1439 << none << inParis(2025, 3, 4, 23, 58, 59) << false;
        QTest::newRow("1439 at 23:59")
            << true << 1439 << none << inParis(2025, 3, 4, 23, 59) << true;
        QTest::newRow("last on a later day")
            << true << 1080 << inParis(2025, 3, 6, 18) << inParis(2025, 3, 4, 19) << true;
        // 23:30 UTC on the 3rd is 00:30 on the 4th in Paris.
        QTest::newRow("last the same day in the zone")
            << true << 1080 << utc(2025, 3, 3, 23, 30) << inParis(2025, 3, 4, 19) << false;
        // The minutes are elapsed time from midnight: 18 hours is 19:00 after the clocks go
        // forward.
        QTest::newRow("spring day, 18:59:59")
            << true << 1080 << none << inParis(2025, 3, 30, 18, 59, 59) << false;
        QTest::newRow("spring day, 19:00")
            << true << 1080 << none << inParis(2025, 3, 30, 19) << true;
        QTest::newRow("autumn day, 16:59:59")
            << true << 1080 << none << inParis(2025, 10, 26, 16, 59, 59) << false;
        QTest::newRow("autumn day, 17:00")
            << true << 1080 << none << inParis(2025, 10, 26, 17) << true;
        QTest::newRow("day after the change")
            << true << 1080 << none << inParis(2025, 3, 31, 17, 59) << false;
    }

    void isDue()
    {
        QFETCH(bool, on);
        QFETCH(int, minutes);
        QFETCH(QDateTime, last);
        QFETCH(QDateTime, now);
        QFETCH(bool, due);
        const std::optional<QDateTime> lastDue
            = last.isValid() ? std::optional(last) : std::nullopt;
        QCOMPARE((DayEndSchedule { on, minutes }.isDue(now, lastDue, paris())), due);
    }

    void record()
    {
        const QDateTime day = inParis(2025, 3, 4, 18);
        DayEnd summary(day);
        QCOMPARE(summary.day, day);
        QVERIFY(summary.projects.isEmpty() && summary.week.isEmpty() && summary.tomorrow.isEmpty());
        QCOMPARE(summary.runsOK + summary.runsFailed, qint64(0));
        QCOMPARE(summary.totalSeconds(), 0.0);
        QCOMPARE(summary.weekSeconds(), 0.0);
        summary.projects = { { u"A"_s, 3600 }, { u"B"_s, 90.5 } };
        summary.week = { { u"A"_s, 7200 } };
        QCOMPARE(summary.totalSeconds(), 3690.5);
        QCOMPARE(summary.weekSeconds(), 7200.0);
        DayEnd other(day);
        QVERIFY(!(summary == other));
        other = summary;
        QVERIFY(summary == other);
        other.notes = { u"Ruddo ne répond pas."_s };
        QVERIFY(!(summary == other));
    }
};

TAVIO_TEST(DayEndScheduleTest)
#include "DayEndScheduleTest.moc"
