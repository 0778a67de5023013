#include "Base/Calendar.h"
#include "Base/Iso8601.h"

#include "support/TestMain.h"

#include <QTest>

namespace {

QDateTime at(const char* iso)
{
    const auto instant = Iso8601::parse(QString::fromLatin1(iso));
    if (!instant)
        qFatal("bad test date %s", iso);
    return *instant;
}

Calendar paris(Qt::DayOfWeek firstWeekday = Qt::Monday)
{
    return Calendar { QTimeZone("Europe/Paris"), firstWeekday };
}

} // namespace

class CalendarTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QTimeZone("Europe/Paris").isValid(), "the tests need the tz database");
    }

    void startOfDayAcrossDaylightSaving_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<qint64>("hours"); // until the next day's start

        QTest::newRow("before spring change")
            << QDate(2025, 3, 29) << at("2025-03-28T23:00:00Z") << qint64(24);
        QTest::newRow("spring change, 23 hours")
            << QDate(2025, 3, 30) << at("2025-03-29T23:00:00Z") << qint64(23);
        QTest::newRow("after spring change")
            << QDate(2025, 3, 31) << at("2025-03-30T22:00:00Z") << qint64(24);
        QTest::newRow("autumn change, 25 hours")
            << QDate(2025, 10, 26) << at("2025-10-25T22:00:00Z") << qint64(25);
        QTest::newRow("after autumn change")
            << QDate(2025, 10, 27) << at("2025-10-26T23:00:00Z") << qint64(24);
    }

    void startOfDayAcrossDaylightSaving()
    {
        QFETCH(QDate, date);
        QFETCH(QDateTime, start);
        QFETCH(qint64, hours);
        const Calendar calendar = paris();
        QCOMPARE(calendar.startOfDay(date), start);
        QCOMPARE(
            calendar.startOfDay(date).secsTo(calendar.startOfDay(date.addDays(1))), hours * 3600);
        // Any instant of the day leads back to its start, the last second included.
        QCOMPARE(calendar.startOfDay(start.addSecs(hours * 3600 - 1)), start);
        QCOMPARE(
            calendar.startOfDay(start.addSecs(hours * 3600)), calendar.startOfDay(date.addDays(1)));
    }

    void startOfDayWhenMidnightIsSkipped()
    {
        // São Paulo moved its clocks from 00:00 to 01:00 on 4 November 2018.
        const Calendar calendar { QTimeZone("America/Sao_Paulo"), Qt::Monday };
        QCOMPARE(calendar.startOfDay(QDate(2018, 11, 4)), at("2018-11-04T03:00:00Z"));
    }

    void startOfWeek_data()
    {
        QTest::addColumn<int>("firstWeekday");
        QTest::addColumn<QDateTime>("instant");
        QTest::addColumn<QDateTime>("start");

        // Wednesday 2 April 2025; Monday 31 March is in summer time, Sunday 30 March is not.
        QTest::newRow("monday first")
            << int(Qt::Monday) << at("2025-04-02T12:00:00Z") << at("2025-03-30T22:00:00Z");
        QTest::newRow("sunday first")
            << int(Qt::Sunday) << at("2025-04-02T12:00:00Z") << at("2025-03-29T23:00:00Z");
        QTest::newRow("on the first day, monday")
            << int(Qt::Monday) << at("2025-03-30T22:00:00Z") << at("2025-03-30T22:00:00Z");
        QTest::newRow("sunday in a monday week")
            << int(Qt::Monday) << at("2025-03-30T12:00:00Z") << at("2025-03-23T23:00:00Z");
        QTest::newRow("sunday in a sunday week")
            << int(Qt::Sunday) << at("2025-03-30T12:00:00Z") << at("2025-03-29T23:00:00Z");
        QTest::newRow("saturday first")
            << int(Qt::Saturday) << at("2025-04-04T12:00:00Z") << at("2025-03-28T23:00:00Z");
        // Sunday 23:30 UTC is already Monday in Paris.
        QTest::newRow("local date decides")
            << int(Qt::Monday) << at("2025-01-05T23:30:00Z") << at("2025-01-05T23:00:00Z");
    }

    void startOfWeek()
    {
        QFETCH(int, firstWeekday);
        QFETCH(QDateTime, instant);
        QFETCH(QDateTime, start);
        QCOMPARE(paris(Qt::DayOfWeek(firstWeekday)).startOfWeek(instant), start);
    }

    void startOfMonthAndYear_data()
    {
        QTest::addColumn<QDateTime>("instant");
        QTest::addColumn<QDateTime>("month");
        QTest::addColumn<QDateTime>("year");

        QTest::newRow("summer month started in winter time")
            << at("2025-03-31T12:00:00Z") << at("2025-02-28T23:00:00Z")
            << at("2024-12-31T23:00:00Z");
        QTest::newRow("new year in Paris, not yet in UTC")
            << at("2024-12-31T23:30:00Z") << at("2024-12-31T23:00:00Z")
            << at("2024-12-31T23:00:00Z");
        QTest::newRow("last instant of the year")
            << at("2025-12-31T22:59:59Z") << at("2025-11-30T23:00:00Z")
            << at("2024-12-31T23:00:00Z");
        QTest::newRow("november") << at("2025-11-15T08:00:00Z") << at("2025-10-31T23:00:00Z")
                                  << at("2024-12-31T23:00:00Z");
    }

    void startOfMonthAndYear()
    {
        QFETCH(QDateTime, instant);
        QFETCH(QDateTime, month);
        QFETCH(QDateTime, year);
        QCOMPARE(paris().startOfMonth(instant), month);
        QCOMPARE(paris().startOfYear(instant), year);
    }

    void utcByDefault()
    {
        const Calendar calendar;
        QCOMPARE(calendar.startOfDay(at("2025-03-30T23:30:00Z")), at("2025-03-30T00:00:00Z"));
        QCOMPARE(calendar.local(at("2025-03-30T23:30:00Z")).time(), QTime(23, 30));
    }
};

TAVIO_TEST(CalendarTest)
#include "CalendarTest.moc"
