/*
 * Checks the functions that turn JSON replies, calendar events and inbox notifications into
 * counts, titles and lines of text. Where a slot has a _data partner, Qt Test calls that first,
 * then runs the slot once per table row. The slots share names with the free functions they test,
 * so calls inside the class need the leading :: to reach the function and not the slot. The
 * reference instants are passed in as fixed values.
 */
#include "Summaries/SummaryQueries.h"
#include "support/TestMain.h"

#include "SummaryTestData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace SummaryTestData;

namespace {

// Builds a reply with one run per pair of start and status. The runs share one id, so a count
// above one also shows that they are not merged by id.
QByteArray runsReply(const QList<QPair<QJsonValue, QJsonValue>>& runs)
{
    QJsonArray array;
    for (const auto& [started, status] : runs) {
        QJsonObject run { { u"id"_s, u"r"_s } };
        if (!started.isUndefined())
            run.insert(u"started_at"_s, started);
        if (!status.isUndefined())
            run.insert(u"status"_s, status);
        array.append(run);
    }
    return QJsonDocument(QJsonObject { { u"runs"_s, array } }).toJson();
}

QByteArray ticketsReply(const QList<QJsonObject>& rows)
{
    QJsonArray data;
    int id = 0;
    for (const QJsonObject& row : rows)
        data.append(QJsonObject {
            { u"id"_s, ++id }, { u"type"_s, u"tickets"_s }, { u"attributes"_s, row } });
    return QJsonDocument(QJsonObject { { u"data"_s, data } }).toJson();
}

QStringList titles(const QList<DayEvent>& events)
{
    QStringList list;
    for (const DayEvent& event : events)
        list.append(event.title.value_or(u"?"_s));
    return list;
}

DayEvent dayEvent(const QString& title, const QDateTime& start, const std::optional<QDateTime>& end,
    bool allDay = false)
{
    return DayEvent { title, start, end, allDay };
}

// Marks a key to leave out: runsReply skips it and the with helper in lateTickets_data removes it.
// JSON null would keep the key.
const QJsonValue none = QJsonValue(QJsonValue::Undefined);

} // namespace

class SummaryQueriesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runCounts_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<qint64>("ok");
        QTest::addColumn<qint64>("failed");

        // Lies inside the window that runCounts passes, 4 March 00:00 UTC to 5 March 00:00 UTC, so
        // in the first row the status alone decides.
        const QString inside = u"2025-03-04T05:06:07Z"_s;
        // One success; failure, failed and timeout make the three failures. Success with a
        // capital, running, cancelled, a missing status and a number count as neither.
        QTest::newRow("statuses, exact case") << runsReply(
            { { inside, u"success"_s }, { inside, u"failure"_s }, { inside, u"failed"_s },
                { inside, u"timeout"_s }, { inside, u"Success"_s }, { inside, u"running"_s },
                { inside, u"cancelled"_s }, { inside, none }, { inside, 1 } })
                                              << qint64(1) << qint64(3);
        // The window is half open: a run at the first instant counts, one at the next midnight
        // does not, and neither does the failure one second before the start.
        QTest::newRow("started at from counts, at to not")
            << runsReply({ { u"2025-03-04T00:00:00Z"_s, u"success"_s },
                   { u"2025-03-05T00:00:00Z"_s, u"success"_s },
                   { u"2025-03-03T23:59:59Z"_s, u"failed"_s } })
            << qint64(1) << qint64(0);
        // Two forms count: the one with Z, and the one with fraction and offset, where
        // 05:06:07.250+01:00 is 04:06:07.250 UTC. A space instead of T, no zone, a bare date, no
        // date and a number each drop the run.
        QTest::newRow("date forms") << runsReply({ { u"2025-03-04T05:06:07Z"_s, u"success"_s },
            { u"2025-03-04T05:06:07.250+01:00"_s, u"success"_s },
            { u"2025-03-04 05:06:07"_s, u"success"_s }, { u"2025-03-04T05:06:07"_s, u"success"_s },
            { u"2025-03-04"_s, u"success"_s }, { none, u"success"_s },
            { 1741064767, u"success"_s } })
                                    << qint64(2) << qint64(0);
        // 00:30 at +01:00 is 23:30 UTC on 3 March, half an hour before the window, though the text
        // shows 4 March.
        QTest::newRow("zone offset moves the run out")
            << runsReply({ { u"2025-03-04T00:30:00+01:00"_s, u"success"_s } }) << qint64(0)
            << qint64(0);
        // From here on the shape of the reply is wrong, which must give zero counts even when a
        // run in it would otherwise count.
        QTest::newRow("bare array")
            << QByteArray("[{\"started_at\": \"2025-03-04T05:06:07Z\", \"status\": \"success\"}]")
            << qint64(0) << qint64(0);
        QTest::newRow("no runs") << QByteArray("{\"items\": []}") << qint64(0) << qint64(0);
        QTest::newRow("runs not an array")
            << QByteArray("{\"runs\": {}}") << qint64(0) << qint64(0);
        // One bad element voids the whole reply: the valid success before it is not counted
        // either.
        QTest::newRow("one element not an object") << QByteArray(
            "{\"runs\": [{\"started_at\": \"2025-03-04T05:06:07Z\", \"status\": \"success\"}, 3]}")
                                                   << qint64(0) << qint64(0);
        QTest::newRow("not JSON") << QByteArray("{\"runs\": [") << qint64(0) << qint64(0);
    }

    void runCounts()
    {
        QFETCH(QByteArray, reply);
        QFETCH(qint64, ok);
        QFETCH(qint64, failed);
        const RunCounts counts = ::runCounts(reply, utc(2025, 3, 4), utc(2025, 3, 5));
        QCOMPARE(counts.ok, ok);
        QCOMPARE(counts.failed, failed);
    }

    void eventsOn_data()
    {
        QTest::addColumn<QList<DayEvent>>("events");
        QTest::addColumn<QDateTime>("day");
        QTest::addColumn<QStringList>("kept");

        const QDateTime day = inParis(2025, 3, 4, 10);
        // An event is kept when it overlaps 4 March in Paris. One that ends exactly at 00:00 or
        // starts at the next 00:00 is out. One without an end is judged by its start, so 23:59 the
        // day before is out.
        QTest::newRow("bounds") << QList<DayEvent> {
            dayEvent(u"across midnight"_s, inParis(2025, 3, 3, 23), inParis(2025, 3, 4, 1)),
            dayEvent(u"ends at day start"_s, inParis(2025, 3, 3, 22), inParis(2025, 3, 4)),
            dayEvent(u"no end at midnight"_s, inParis(2025, 3, 4), std::nullopt),
            dayEvent(u"starts at day end"_s, inParis(2025, 3, 5), inParis(2025, 3, 5, 1)),
            dayEvent(u"no end, day before"_s, inParis(2025, 3, 3, 23, 59), std::nullopt),
            dayEvent(u"last minute"_s, inParis(2025, 3, 4, 23, 59), std::nullopt)
        } << day << QStringList { u"across midnight"_s, u"no end at midnight"_s, u"last minute"_s };
        // All-day a started on the 3rd, so it comes before b although b is first in the input. The
        // two events at 09:00 keep their input order, which an unstable sort could swap.
        QTest::newRow("all-day first, then by start, ties kept")
            << QList<DayEvent> { dayEvent(u"timed 14"_s, inParis(2025, 3, 4, 14),
                                     inParis(2025, 3, 4, 15)),
                   dayEvent(u"all-day b"_s, inParis(2025, 3, 4), inParis(2025, 3, 5), true),
                   dayEvent(u"timed 9"_s, inParis(2025, 3, 4, 9), inParis(2025, 3, 4, 10)),
                   dayEvent(u"all-day a"_s, inParis(2025, 3, 3), inParis(2025, 3, 5), true),
                   dayEvent(u"timed 9 again"_s, inParis(2025, 3, 4, 9), std::nullopt) }
            << day
            << QStringList { u"all-day a"_s, u"all-day b"_s, u"timed 9"_s, u"timed 9 again"_s,
                   u"timed 14"_s };
        // 30 March 2025 has 23 hours in Paris.
        QTest::newRow("short day")
            << QList<DayEvent> { dayEvent(
                                     u"late evening"_s, inParis(2025, 3, 30, 23, 30), std::nullopt),
                   dayEvent(u"next midnight"_s, inParis(2025, 3, 31), std::nullopt) }
            << inParis(2025, 3, 30, 12) << QStringList { u"late evening"_s };
        // 26 October 2025 has 25 hours: 23:30 lies 24.5 hours after midnight.
        QTest::newRow("long day") << QList<DayEvent> { dayEvent(u"late evening"_s,
                                                           inParis(2025, 10, 26, 23, 30),
                                                           std::nullopt),
            dayEvent(u"next midnight"_s, inParis(2025, 10, 27), std::nullopt) }
                                  << inParis(2025, 10, 26, 1) << QStringList { u"late evening"_s };
        // 23:30 UTC on 4 March is 00:30 on 5 March in Paris, so the day wanted is the 5th.
        QTest::newRow("day given in UTC, read in Paris")
            << QList<DayEvent> { dayEvent(u"on the 5th"_s, inParis(2025, 3, 5, 9), std::nullopt),
                   dayEvent(u"on the 4th"_s, inParis(2025, 3, 4, 9), std::nullopt) }
            << utc(2025, 3, 4, 23, 30) << QStringList { u"on the 5th"_s };
    }

    void eventsOn()
    {
        QFETCH(QList<DayEvent>, events);
        QFETCH(QDateTime, day);
        QFETCH(QStringList, kept);
        QCOMPARE(titles(::eventsOn(events, day, paris())), kept);
    }

    // The night starts at 20:00 in Paris on the local day before now, so it has to be found by
    // date and wall clock, not by a fixed number of hours back.
    void nightStart_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("start");

        QTest::newRow("ordinary day") << inParis(2025, 3, 4, 7, 40) << inParis(2025, 3, 3, 20);
        QTest::newRow("just after midnight")
            << inParis(2025, 3, 4, 0, 5) << inParis(2025, 3, 3, 20);
        // Only 11 hours separate 20:00 and 08:00 on this night, and 13 in the next row, so going
        // back a fixed 12 hours would miss 20:00.
        QTest::newRow("clocks went forward") << inParis(2025, 3, 30, 8) << inParis(2025, 3, 29, 20);
        QTest::newRow("clocks went back") << inParis(2025, 10, 26, 8) << inParis(2025, 10, 25, 20);
        // Already 00:30 on 5 March in Paris, which makes 4 March the day before.
        QTest::newRow("now in UTC") << utc(2025, 3, 4, 23, 30) << inParis(2025, 3, 4, 20);
    }

    void nightStart()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, start);
        QCOMPARE(::nightStart(now, paris()), start);
    }

    // Titles come back oldest first, from the start of the window up to but not including its end,
    // each one once. v2.1 appears at 01:00 and 05:00 and takes the earlier place, ahead of v2.0 at
    // 03:00.
    void releases()
    {
        const QDateTime from = inParis(2025, 3, 3, 20);
        const QDateTime to = inParis(2025, 3, 4, 7);
        const QStringList release { u"ev:release.published"_s };
        // Newest first, as the inbox holds them.
        const QList<TavioNotification> inbox {
            notification(u"at to"_s, to, release),
            notification(u"v2.1"_s, inParis(2025, 3, 4, 5), release),
            notification(
                u"other event"_s, inParis(2025, 3, 4, 4), QStringList { u"ev:call.missed"_s }),
            notification(u"second event tag"_s, inParis(2025, 3, 4, 4),
                QStringList { u"ev:call.missed"_s, u"ev:release.published"_s }),
            notification(u"no tags"_s, inParis(2025, 3, 4, 4), std::nullopt),
            notification(u"v2.0"_s, inParis(2025, 3, 4, 3),
                QStringList { u"app:x"_s, u"ev:release.published"_s }),
            notification(u"v2.1"_s, inParis(2025, 3, 4, 1), release),
            notification(u"at from"_s, from, release),
            notification(u"before"_s, from.addSecs(-1), release),
        };
        // Only the first ev: tag names the event: a release tag behind ev:call.missed does not
        // count, while one behind app:x does. A notification without tags is passed over.
        QCOMPARE(::releases(inbox, from, to), (QStringList { u"at from"_s, u"v2.1"_s, u"v2.0"_s }));
        QVERIFY(::releases({}, from, to).isEmpty());
    }

    // Calls are listed newest first, one per reference. Call c1 has three notifications, and the
    // one at 06:00 gives the name and the place, wherever it stands in the list.
    void missedCalls()
    {
        const QDateTime since = inParis(2025, 3, 3, 20);
        const QStringList missed { u"ev:call.missed"_s };
        const auto call = [](const QString& id) { return VunRef::make(VunRef::Kind::call, id); };
        const QList<TavioNotification> inbox {
            notification(u"Léa (old)"_s, inParis(2025, 3, 4, 1), missed, call(u"c1"_s)),
            notification(u" \tLéa\t "_s, inParis(2025, 3, 4, 6), missed, call(u"c1"_s)),
            notification(u"Paul"_s, inParis(2025, 3, 4, 5), missed, call(u"c2"_s)),
            notification(u"Léa (older)"_s, since, missed, call(u"c1"_s)),
            notification(u"   "_s, inParis(2025, 3, 4, 4), missed, call(u"c3"_s)),
            notification(u"\nNoé "_s, inParis(2025, 3, 9), missed, call(u"c4"_s)),
            notification(u"no reference"_s, inParis(2025, 3, 4, 3), missed),
            notification(u"other kind"_s, inParis(2025, 3, 4, 3), missed,
                VunRef::make(VunRef::Kind::ticket, u"c5"_s)),
            notification(u"not missed"_s, inParis(2025, 3, 4, 3),
                QStringList { u"ev:call.incoming"_s }, call(u"c6"_s)),
            notification(u"before"_s, since.addSecs(-1), missed, call(u"c7"_s)),
        };
        const QList<Morning::Call> calls = ::missedCalls(inbox, since);
        // Names lose spaces and tabs at both ends but keep a leading newline, and a name of blanks
        // alone becomes Inconnu. A missing reference, a ticket reference, another event or a time
        // before the start gives no call.
        const QList<Morning::Call> expected { { u"\nNoé"_s, *call(u"c4"_s) },
            { u"Léa"_s, *call(u"c1"_s) }, { u"Paul"_s, *call(u"c2"_s) },
            { u"Inconnu"_s, *call(u"c3"_s) } };
        QCOMPARE(calls.size(), expected.size());
        for (qsizetype i = 0; i < calls.size(); ++i) {
            QCOMPARE(calls[i].who, expected[i].who);
            QCOMPARE(calls[i].ref.description(), expected[i].ref.description());
        }
    }

    // The wait limit depends on the priority, and a ticket is late only once past it: 8 hours for
    // high, 24 hours without a priority or with an unknown one. The rows place the limit for
    // urgent between 3.5 and 5 hours, and for low between 5 and 73.
    void lateTickets_data()
    {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QStringList>("late");

        // Now is 2025-03-04 12:00 UTC; dates below are UTC texts.
        const QJsonObject base { { u"ticket_number"_s, u"1042"_s },
            { u"subject"_s, u"Imprimante en panne"_s }, { u"status"_s, u"open"_s },
            { u"created"_s, u"2025-03-04 07:00:00"_s } }; // five hours ago
        // The base itself has waited five hours without a priority, so it is not late. Many rows
        // that test another field set urgent, which makes that field decide.
        const QStringList line { u"1042 · Imprimante en panne"_s };
        // Works on a copy of the base, so the changes for one row cannot leak into the next.
        const auto with = [&base](std::initializer_list<QPair<QString, QJsonValue>> changes) {
            QJsonObject row = base;
            for (const auto& [key, value] : changes) {
                if (value.isUndefined())
                    row.remove(key);
                else
                    row.insert(key, value);
            }
            return row;
        };

        QTest::newRow("urgent after five hours")
            << with({ { u"priority"_s, u"urgent"_s } }) << line;
        QTest::newRow("Urgent, any case") << with({ { u"priority"_s, u"Urgent"_s } }) << line;
        QTest::newRow("low after five hours")
            << with({ { u"priority"_s, u"low"_s } }) << QStringList();
        QTest::newRow("high just under")
            << with({ { u"priority"_s, u"high"_s }, { u"created"_s, u"2025-03-04 04:00:01"_s } })
            << QStringList();
        QTest::newRow("high just over")
            << with({ { u"priority"_s, u"high"_s }, { u"created"_s, u"2025-03-04 03:59:59"_s } })
            << line;
        QTest::newRow("normal at exactly 24 h")
            << with({ { u"created"_s, u"2025-03-03 12:00:00"_s } }) << QStringList();
        QTest::newRow("no priority after 24 h 1 s")
            << with({ { u"created"_s, u"2025-03-03 11:59:59"_s } }) << line;
        QTest::newRow("unknown priority is 24 h") << with(
            { { u"priority"_s, u"critique"_s }, { u"created"_s, u"2025-03-03 11:00:00"_s } })
                                                  << line;
        QTest::newRow("low after 73 h")
            << with({ { u"priority"_s, u"low"_s }, { u"created"_s, u"2025-03-01 11:00:00"_s } })
            << line;
        // In Paris, 08:30 would be 07:30 UTC and 4.5 hours old.
        QTest::newRow("dates read in UTC")
            << with({ { u"priority"_s, u"urgent"_s }, { u"created"_s, u"2025-03-04 08:30:00"_s } })
            << QStringList();
        QTest::newRow("created in the future")
            << with({ { u"priority"_s, u"urgent"_s }, { u"created"_s, u"2025-03-05 08:00:00"_s } })
            << QStringList();

        // A state that is present has to read as 1: the number 1, 1.0 and true do, while 0, the
        // text 2 and 1.5 do not. Empty text is the same as no state.
        QTest::newRow("state 0") << with({ { u"priority"_s, u"urgent"_s }, { u"state"_s, 0 } })
                                 << QStringList();
        QTest::newRow("state \"2\"")
            << with({ { u"priority"_s, u"urgent"_s }, { u"state"_s, u"2"_s } }) << QStringList();
        QTest::newRow("state 1 as number")
            << with({ { u"priority"_s, u"urgent"_s }, { u"state"_s, 1 } }) << line;
        QTest::newRow("state true reads 1")
            << with({ { u"priority"_s, u"urgent"_s }, { u"state"_s, true } }) << line;
        QTest::newRow("state empty text is absent")
            << with({ { u"priority"_s, u"urgent"_s }, { u"state"_s, u""_s } }) << line;
        QTest::newRow("state 1.0 reads 1")
            << with({ { u"priority"_s, u"urgent"_s }, { u"state"_s, 1.0 } }) << line;
        QTest::newRow("state 1.5")
            << with({ { u"priority"_s, u"urgent"_s }, { u"state"_s, 1.5 } }) << QStringList();

        QTest::newRow("closed") << with(
            { { u"priority"_s, u"urgent"_s }, { u"status"_s, u"closed"_s } })
                                << QStringList();
        // Statuses are matched in exact case, unlike priorities, where Urgent passes.
        QTest::newRow("Open with a capital")
            << with({ { u"priority"_s, u"urgent"_s }, { u"status"_s, u"Open"_s } })
            << QStringList();
        // ticket_status hides status: resolved drops this ticket although status says open, and in
        // the next row in_progress keeps one whose status is closed.
        QTest::newRow("ticket_status wins")
            << with({ { u"priority"_s, u"urgent"_s }, { u"ticket_status"_s, u"resolved"_s } })
            << QStringList();
        QTest::newRow("ticket_status in_progress") << with({ { u"priority"_s, u"urgent"_s },
            { u"ticket_status"_s, u"in_progress"_s }, { u"status"_s, u"closed"_s } })
                                                   << line;
        QTest::newRow("no status means open")
            << with({ { u"priority"_s, u"urgent"_s }, { u"status"_s, none } }) << line;

        // Created 28 days ago with no priority, so the wait since creation is far past 24 hours,
        // while the wait since hourAgo is one hour. The result shows which date was used: no line
        // means modified, a line means created.
        const auto replied = [&with](const QJsonValue& count, const QJsonValue& modified) {
            return with({ { u"reply_count"_s, count }, { u"modified"_s, modified },
                { u"created"_s, u"2025-02-04 12:00:00"_s } });
        };
        const QString hourAgo = u"2025-03-04 11:00:00"_s;
        QTest::newRow("replied, modified an hour ago") << replied(u"3"_s, hourAgo) << QStringList();
        QTest::newRow("reply count as number") << replied(3, hourAgo) << QStringList();
        QTest::newRow("reply count with sign") << replied(u"+2"_s, hourAgo) << QStringList();
        QTest::newRow("no replies waits since creation") << replied(u"0"_s, hourAgo) << line;
        QTest::newRow("reply count -0") << replied(u"-0"_s, hourAgo) << line;
        // The count is parsed strictly: the trailing space makes it no number, and a value too
        // large for 64 bits is treated the same way, as no replies.
        QTest::newRow("reply count not a number") << replied(u"3 "_s, hourAgo) << line;
        QTest::newRow("reply count beyond 64 bits")
            << replied(u"99999999999999999999"_s, hourAgo) << line;
        // With replies but no usable modified date, the wait falls back to creation; the all-zero
        // date in the next row counts as unusable.
        QTest::newRow("replied, no modified") << replied(u"3"_s, none) << line;
        QTest::newRow("replied, zero modified")
            << replied(u"3"_s, u"0000-00-00 00:00:00"_s) << line;

        // A past due date makes a ticket late by itself: this one is an hour old and one second
        // overdue. The comparison is strict, so a due date equal to now is not late.
        QTest::newRow("past due, recent") << with({ { u"created"_s, u"2025-03-04 11:00:00"_s },
            { u"due_at"_s, u"2025-03-04 11:59:59"_s } })
                                          << line;
        QTest::newRow("due now is not late") << with({ { u"created"_s, u"2025-03-04 11:00:00"_s },
            { u"due_at"_s, u"2025-03-04 12:00:00"_s } })
                                             << QStringList();
        // A due date still ahead does not excuse the wait, here five hours for an urgent ticket.
        QTest::newRow("due ahead but waited too long")
            << with({ { u"priority"_s, u"urgent"_s }, { u"due_at"_s, u"2025-03-10"_s } }) << line;
        // Without created or due_at there is nothing to measure, so even an urgent ticket is left
        // out.
        QTest::newRow("no dates") << with(
            { { u"priority"_s, u"urgent"_s }, { u"created"_s, none } })
                                  << QStringList();

        // From here on the ticket is late in each row and the text of its line is tested.
        QTest::newRow("number as JSON number")
            << with({ { u"priority"_s, u"urgent"_s }, { u"ticket_number"_s, 1042 } }) << line;
        QTest::newRow("no number")
            << with({ { u"priority"_s, u"urgent"_s }, { u"ticket_number"_s, none } })
            << QStringList { u"Imprimante en panne"_s };
        QTest::newRow("no subject")
            << with({ { u"priority"_s, u"urgent"_s }, { u"subject"_s, u""_s } })
            << QStringList { u"1042 · Sans objet"_s };
        QTest::newRow("neither") << with({ { u"priority"_s, u"urgent"_s }, { u"subject"_s, none },
            { u"ticket_number"_s, QJsonValue::Null } })
                                 << QStringList { u"Sans objet"_s };
        QTest::newRow("subject kept untrimmed")
            << with({ { u"priority"_s, u"urgent"_s }, { u"subject"_s, u" Écran "_s } })
            << QStringList { u"1042 ·  Écran "_s };
    }

    void lateTickets()
    {
        QFETCH(QJsonObject, row);
        QFETCH(QStringList, late);
        QCOMPARE(::lateTickets(ticketsReply({ row }), utc(2025, 3, 4, 12)), late);
    }

    void lateTicketsKeepOrderAndShape()
    {
        const QDateTime now = utc(2025, 3, 4, 12);
        const auto row = [](const QString& number, const QString& priority) {
            return QJsonObject { { u"ticket_number"_s, number }, { u"subject"_s, u"s"_s },
                { u"priority"_s, priority }, { u"created"_s, u"2025-03-04 02:00:00"_s } };
        };
        // All three have waited ten hours: past the limit for high and urgent, within the one for
        // low. The lines follow the order of the reply, 3 before 2, not the number or the
        // priority.
        QCOMPARE(::lateTickets(ticketsReply({ row(u"3"_s, u"high"_s), row(u"1"_s, u"low"_s),
                                   row(u"2"_s, u"urgent"_s) }),
                     now),
            (QStringList { u"3 · s"_s, u"2 · s"_s }));
        // The data value has to be an array: a lone object gives no lines, although its ticket is
        // two months old.
        QVERIFY(::lateTickets("{\"data\": {\"attributes\": {\"created\": \"2025-01-01\"}}}", now)
                    .isEmpty());
        QVERIFY(::lateTickets("[]", now).isEmpty());
        QVERIFY(::lateTickets("not json", now).isEmpty());
    }
};

TAVIO_TEST(SummaryQueriesTest)
#include "SummaryQueriesTest.moc"
