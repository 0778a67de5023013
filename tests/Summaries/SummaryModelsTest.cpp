/*
 * Checks which events MorningModel::calendarEvents hands on for the day that holds a given
 * instant. Each test builds a fake calendar, takes the outcome of the task through Tasks::result,
 * then looks at the events and at the ranges the fake was asked for. The result has two layers:
 * the outer one must be set in every test, while the inner one is empty when full access was not
 * given.
 */
#include "Tavio/Summaries/MorningModel.h"

#include "support/FakeCalendarSource.h"
#include "support/TaskOutcome.h"
#include "support/TestMain.h"

#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

// A calendar silent until asked: its access settles to `answer` only once requested, as the
// calendar store's first answer does (or stays undetermined when the wait times out).
class SilentCalendar final : public CalendarSource {
public:
    explicit SilentCalendar(Access answer)
        : m_answer(answer)
    {
    }

    Access access() override { return m_access; }
    QCoro::Task<Access> requestAccess() override
    {
        // Access changes here and nowhere else, so code that reads access() without asking first
        // still sees notDetermined.
        m_access = m_answer;
        co_return m_access;
    }
    QCoro::Task<QList<Event>> events(QDateTime start, QDateTime end) override
    {
        // The range is recorded so that a test can tell both whether the events were read and for
        // which day. The one event returned is at 09:00 local time on the start's date, whatever
        // the end.
        asked.append({ start, end });
        const QDateTime nine(start.date(), QTime(9, 0));
        co_return QList<Event> { Event { u"Point"_s, nine, nine.addSecs(3600) } };
    }

    QList<QPair<QDateTime, QDateTime>> asked;

private:
    Access m_answer;
    Access m_access = Access::notDetermined;
};

} // namespace

class CalendarEventsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before the other tests and skips them when it fails, so the dates below
    // can rely on Paris time.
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
        // It is 01:30 in Paris, so the range must run from midnight on 2 June to midnight on 3
        // June, not over the UTC date.
        const auto events = Tasks::result(MorningModel::calendarEvents(calendar, day));
        QVERIFY(events && *events);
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
        // Only the canceled and the free event go. The tentative one stays, a missing title or end
        // passes through as missing, and the calendar's order is kept, with the all-day event
        // still last.
        const auto events = Tasks::result(MorningModel::calendarEvents(calendar, nine));
        QVERIFY(events && *events);
        const QList<DayEvent> expected {
            DayEvent { u"Peut-être"_s, nine, nine.addSecs(1800), false },
            DayEvent { std::nullopt, nine, std::nullopt, false },
            DayEvent {
                u"Férié"_s, nine.date().startOfDay(), nine.date().addDays(1).startOfDay(), true },
        };
        QCOMPARE(**events, expected);
    }

    // The access is awaited, not read as it stands: only once full are the events read.
    void waitsForFullAccess_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("read");
        using Access = CalendarSource::Access;
        QTest::newRow("full once asked") << int(Access::fullAccess) << true;
        QTest::newRow("denied") << int(Access::denied) << false;
        QTest::newRow("still silent after the wait") << int(Access::notDetermined) << false;
    }

    void waitsForFullAccess()
    {
        QFETCH(int, answer);
        QFETCH(bool, read);
        SilentCalendar calendar { CalendarSource::Access(answer) };
        const QDateTime day(QDate(2025, 6, 2), QTime(8, 0));
        const auto events = Tasks::result(MorningModel::calendarEvents(calendar, day));
        QVERIFY(events);
        QCOMPARE(events->has_value(), read);
        // Without full access the calendar must not be asked for events at all; an empty inner
        // result alone would not show that.
        QCOMPARE(calendar.asked.size(), read ? 1 : 0);
        if (read)
            QCOMPARE(**events,
                (QList<DayEvent> { DayEvent { u"Point"_s, QDateTime(day.date(), QTime(9, 0)),
                    QDateTime(day.date(), QTime(10, 0)), false } }));
    }
};

TAVIO_TEST(CalendarEventsTest)

#include "SummaryModelsTest.moc"
