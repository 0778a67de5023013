#include "Tavio/Summaries/MorningModel.h"

#include "support/FakeCalendarSource.h"
#include "support/TaskOutcome.h"
#include "support/TestMain.h"

#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

class CalendarEventsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The day is the user's local day, which the test run puts in Paris.
        QCOMPARE(QTimeZone::systemTimeZoneId(), QByteArray("Europe/Paris"));
    }

    void asksForTheLocalDay()
    {
        FakeCalendarSource calendar;
        // 23:30 UTC on 1 June is already 2 June in Paris.
        const QDateTime day(QDate(2025, 6, 1), QTime(23, 30), QTimeZone::utc());
        QVERIFY(Tasks::result(MorningModel::calendarEvents(calendar, day)));
        QCOMPARE(calendar.asked.size(), 1);
        const QTimeZone paris("Europe/Paris");
        QCOMPARE(calendar.asked.first().first, QDate(2025, 6, 2).startOfDay(paris));
        QCOMPARE(calendar.asked.first().second, QDate(2025, 6, 3).startOfDay(paris));
    }

    void leavesOutCanceledAndFree()
    {
        using Event = CalendarSource::Event;
        using Status = CalendarSource::Status;
        using Availability = CalendarSource::Availability;
        const QDateTime nine(QDate(2025, 6, 2), QTime(9, 0));
        FakeCalendarSource calendar;
        calendar.setEvents({
            Event { u"Annulé"_s, nine, nine.addSecs(3600), false, Status::canceled },
            Event { u"Libre"_s, nine, nine.addSecs(3600), false, Status::confirmed,
                Availability::free },
            Event { u"Peut-être"_s, nine, nine.addSecs(1800), false, Status::tentative },
            Event { std::nullopt, nine, std::nullopt, false, Status::confirmed },
            Event {
                u"Férié"_s, nine.date().startOfDay(), nine.date().addDays(1).startOfDay(), true },
        });
        const std::optional<QList<DayEvent>> events
            = Tasks::result(MorningModel::calendarEvents(calendar, nine));
        QVERIFY(events);
        const QList<DayEvent> expected {
            DayEvent { u"Peut-être"_s, nine, nine.addSecs(1800), false },
            DayEvent { std::nullopt, nine, std::nullopt, false },
            DayEvent {
                u"Férié"_s, nine.date().startOfDay(), nine.date().addDays(1).startOfDay(), true },
        };
        QCOMPARE(*events, expected);
    }
};

TAVIO_TEST(CalendarEventsTest)

#include "SummaryModelsTest.moc"
