/*
 * Reads iCalendar files and addresses through an IcsCalendar and compares the events it returns,
 * flattened to one line of text each, with expected lines. A test writes its files into a
 * temporary environment, lists them in a Defaults under the reader's sources key, builds the
 * reader, then asks for one Paris day through day(). The environment and the settings are made
 * anew for each test row, so the list has to be set again before each reading. Expected times are
 * in UTC, but floating times depend on the process running in the Europe/Paris zone, which is
 * checked before the first test.
 */
#include "Platform/IcsCalendar.h"

#include "Base/Defaults.h"

#include "support/HttpServer.h"
#include "support/LoopWatch.h"
#include "support/TaskOutcome.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QTimeZone>

#include <chrono>

using namespace Qt::StringLiterals;

namespace {

// Stops the whole run when the file is missing: QVERIFY returns without a value, so it cannot be
// used in a function that returns one.
QByteArray fixture(const QString& name)
{
    // CALENDAR_FIXTURES has to be a string literal from the build, since it is joined to the slash
    // at compile time.
    QFile file(QStringLiteral(CALENDAR_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// Writing times in UTC keeps the expected text free of the zone an event was written in: midnight
// in Paris on 2 June 2025 gives 2025-06-01T22:00:00Z.
QString utc(const QDateTime& moment)
{
    return moment.toUTC().toString(Qt::ISODate);
}

// One occurrence as a line: title, start and end in UTC, then what is not ordinary about it.
QString line(const CalendarSource::Event& event)
{
    // A missing title or end still takes its place in the line, so the columns never shift.
    QStringList parts { event.title.value_or(u"(sans titre)"_s), utc(event.start),
        event.end ? utc(*event.end) : u"-"_s };
    if (event.allDay)
        parts.append(u"all-day"_s);
    if (event.status == CalendarSource::Status::canceled)
        parts.append(u"canceled"_s);
    if (event.status == CalendarSource::Status::tentative)
        parts.append(u"tentative"_s);
    // A confirmed event gets its own word, so an expected line without a status word also asserts
    // that the event was not reported as confirmed, canceled or tentative.
    if (event.status == CalendarSource::Status::confirmed)
        parts.append(u"confirmed"_s);
    if (event.availability == CalendarSource::Availability::free)
        parts.append(u"free"_s);
    return parts.join(u" | "_s);
}

// Keeps the order of the reader's answer, without sorting, so a comparison checks order as well as
// content.
QStringList lines(const QList<CalendarSource::Event>& events)
{
    QStringList all;
    for (const CalendarSource::Event& event : events)
        all.append(line(event));
    return all;
}

// The zone is given explicitly, so the bounds of a day do not follow the zone of the machine.
QDateTime parisMidnight(QDate day)
{
    return day.startOfDay(QTimeZone("Europe/Paris"));
}

// The text inside must be whole lines, each with its own CRLF, because the closing line is
// appended straight after it.
QByteArray calendar(const QByteArray& inside)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Tavio tests//FR\r\n" + inside
        + "END:VCALENDAR\r\n";
}

// An event of 2 June 2025 at 10:00 UTC, with more lines.
QByteArray eventWith(const QByteArray& lines)
{
    // The extra lines land just before the end of the event and must each bring their CRLF. There
    // is no title unless they add one.
    return "BEGIN:VEVENT\r\nUID:hostile@tests\r\nDTSTAMP:20250101T000000Z\r\n"
           "DTSTART:20250602T100000Z\r\nDTEND:20250602T103000Z\r\n"
        + lines + "END:VEVENT\r\n";
}

// A zone whose standard time follows a rule.
QByteArray zone(const QByteArray& rule)
{
    // Takes the rule's value alone, without its property name or line ending. An event uses the
    // zone by naming Ailleurs in its TZID.
    return "BEGIN:VTIMEZONE\r\nTZID:Ailleurs\r\nBEGIN:STANDARD\r\nTZOFFSETFROM:+0100\r\n"
           "TZOFFSETTO:+0200\r\nDTSTART:19700101T000000\r\nRRULE:"
        + rule + "\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
}

// Events that each take libical a step per day from the year 1 to reach 2025: far more than
// the time a read is given.
QByteArray slowCalendar()
{
    // From the year 1 to 2025 is about 739,000 daily steps, well below the COUNT, so the rule does
    // not end early and the search has to go all the way. Forty such events make nearly 30 million
    // steps, and each has its own UID so that they stay separate events.
    QByteArray events;
    for (int i = 0; i < 40; ++i)
        events += "BEGIN:VEVENT\r\nUID:slow-" + QByteArray::number(i)
            + "@tests\r\nDTSTART:00010101T100000Z\r\nRRULE:FREQ=DAILY;COUNT=1000000000\r\n"
              "END:VEVENT\r\n";
    return calendar(events);
}

} // namespace

// The helpers below read the two members, which exist only between init() and cleanup(). QtTest
// calls the functions ending in _data before init(), so those must not touch them.
class CalendarTest : public QObject {
    Q_OBJECT

private:
    // Declared before the settings, whose file lies in its folder, so that it is also destroyed
    // after them.
    std::unique_ptr<TempEnv> m_env;
    std::unique_ptr<Defaults> m_defaults;

    // Takes any variant, not just a list of strings, so that a test can store a value of the wrong
    // type.
    void listSources(const QVariant& sources)
    {
        m_defaults->set(IcsCalendar::sourcesKey(), sources);
    }

    QString putFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_env->path(u"calendars/"_s + name);
        if (!m_env->writeFile(path, bytes))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // The end is the next date's midnight rather than 24 hours later, so the window follows clock
    // changes: 30 March 2025 runs from 23:00 UTC the day before to 22:00 UTC, 23 hours. A call
    // that throws ends the run, which keeps it from passing for an empty day.
    QStringList day(IcsCalendar& calendar, QDate date)
    {
        const std::optional<QList<CalendarSource::Event>> events
            = Tasks::result(calendar.events(parisMidnight(date), parisMidnight(date.addDays(1))));
        if (!events)
            qFatal("events() threw");
        return lines(*events);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Floating times and dates are read in the local zone, which the test run fixes.
        QCOMPARE(QTimeZone::systemTimeZoneId(), QByteArray("Europe/Paris"));
    }

    void init()
    {
        m_env = std::make_unique<TempEnv>();
        m_defaults = std::make_unique<Defaults>(m_env->path(u"defaults.json"_s));
    }

    void cleanup()
    {
        // The settings go first, while the folder holding their file still exists.
        m_defaults.reset();
        m_env.reset();
    }

    // The cases separate three answers: nothing listed is notDetermined, entries of which none can
    // be used are denied, and one usable entry is enough for fullAccess. The values travel as int,
    // which a test table can hold without registering the enum.
    void access_data()
    {
        QTest::addColumn<QVariant>("sources");
        QTest::addColumn<int>("access");
        const int notDetermined = int(CalendarSource::Access::notDetermined);
        const int denied = int(CalendarSource::Access::denied);
        const int full = int(CalendarSource::Access::fullAccess);
        // An invalid variant tells access() to leave the key unset, which is not the same case as
        // storing an empty list.
        QTest::newRow("none set") << QVariant() << notDetermined;
        QTest::newRow("empty list") << QVariant(QStringList()) << notDetermined;
        QTest::newRow("missing file") << QVariant(QStringList { u"/nowhere/cal.ics"_s }) << denied;
        QTest::newRow("a folder") << QVariant(QStringList { u"/tmp"_s }) << denied;
        QTest::newRow("relative path") << QVariant(QStringList { u"cal.ics"_s }) << denied;
        QTest::newRow("http address")
            << QVariant(QStringList { u"http://calendar.example/cal.ics"_s }) << denied;
        // A number is an entry that cannot be used, not an absent one, hence denied rather than
        // notDetermined.
        QTest::newRow("not a text") << QVariant(QVariantList { 42 }) << denied;
        // Names under .example never resolve, so full access here means the address has an
        // accepted form, not that it was reached.
        QTest::newRow("https address")
            << QVariant(QStringList { u"https://calendar.example/cal.ics"_s }) << full;
        QTest::newRow("webcal address")
            << QVariant(QStringList { u"webcal://calendar.example/cal.ics"_s }) << full;
        // The marker stands for a path that does not exist yet when the table is built; access()
        // puts the real one in.
        QTest::newRow("one readable among others")
            << QVariant(QStringList { u"/nowhere/cal.ics"_s, u"@day"_s }) << full;
        QTest::newRow("home path") << QVariant(QStringList { u"~/cal.ics"_s }) << full;
    }

    void access()
    {
        QFETCH(QVariant, sources);
        QFETCH(int, access);
        const QString dayFile = putFile(u"day.ics"_s, fixture(u"day.ics"_s));
        QVERIFY(m_env->writeFile(m_env->home() + u"/cal.ics"_s, fixture(u"day.ics"_s)));
        // The type is tested first because converting the row that holds the number 42 to a string
        // list would turn it into the text "42" and change what that row checks.
        if (sources.typeId() == QMetaType::QStringList)
            sources = sources.toStringList().replaceInStrings(u"@day"_s, dayFile);
        if (sources.isValid())
            listSources(sources);
        IcsCalendar calendar(*m_defaults);
        QCOMPARE(int(calendar.access()), access);
    }

    void listWrittenByHand()
    {
        // The entry as the README shows it.
        QVERIFY(m_env->writeFile(m_env->home() + u"/Agenda/travail.ics"_s, fixture(u"day.ics"_s)));
        // Written as raw text rather than through Defaults::set(), so this checks the typed form a
        // person has to write: a list wrapping one object per string.
        QVERIFY(m_env->writeFile(u"hand.json"_s,
            "{ \"calendar.sources\": { \"list\": [ { \"string\": \"~/Agenda/travail.ics\" },\n"
            "  { \"string\": \"webcal://agenda.example/perso.ics\" } ] } }\n"));
        // A second Defaults, opened once the file is there, in place of the fixture's own, which
        // uses another file.
        Defaults defaults(m_env->path(u"hand.json"_s));
        IcsCalendar calendar(defaults);
        QCOMPARE(calendar.access(), CalendarSource::Access::fullAccess);
    }

    void dayOfEvents()
    {
        listSources(QStringList { putFile(u"day.ics"_s, fixture(u"day.ics"_s)) });
        IcsCalendar calendar(*m_defaults);
        // Everything that touches the Paris day, in file order, statuses as the file gives them.
        const QStringList expected {
            u"Réunion annulée | 2025-06-02T08:00:00Z | 2025-06-02T09:00:00Z | canceled"_s,
            u"Créneau libre | 2025-06-02T09:00:00Z | 2025-06-02T10:00:00Z | free"_s,
            u"Peut-être | 2025-06-02T12:00:00Z | 2025-06-02T13:00:00Z | tentative"_s,
            // All day: from the local midnight to the one after, the end exclusive.
            u"Jour férié | 2025-06-01T22:00:00Z | 2025-06-02T22:00:00Z | all-day"_s,
            // Began the evening before, ends after midnight.
            u"Astreinte de nuit | 2025-06-01T21:00:00Z | 2025-06-01T23:00:00Z"_s,
            // Floating: 9:00 wherever the user is, here Paris.
            u"Café | 2025-06-02T07:00:00Z | 2025-06-02T07:30:00Z"_s,
            // A zone named without its VTIMEZONE.
            u"Appel New York | 2025-06-02T12:00:00Z | 2025-06-02T12:30:00Z"_s,
            // Began a week before; its start line is folded.
            u"Congés | 2025-05-25T22:00:00Z | 2025-06-06T22:00:00Z | all-day"_s,
        };
        // The day asked for runs from 22:00 UTC on 1 June to 22:00 UTC on 2 June. Astreinte de
        // nuit, 21:00 to 23:00 UTC, overlaps it by its last hour, and Congés covers it whole.
        QCOMPARE(day(calendar, QDate(2025, 6, 2)), expected);
    }

    void repeatingEvents_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("first") << QDate(2025, 3,
            3) << QStringList { u"Point hebdo | 2025-03-03T08:00:00Z | 2025-03-03T08:30:00Z"_s };
        // The added date is a Wednesday at 12:00 in Paris, outside the Monday 9:00 pattern, and
        // keeps the half-hour length.
        QTest::newRow("added date") << QDate(2025, 3,
            5) << QStringList { u"Point hebdo | 2025-03-05T11:00:00Z | 2025-03-05T11:30:00Z"_s };
        QTest::newRow("excluded date") << QDate(2025, 3, 10) << QStringList();
        // Goes with the next row: an occurrence moved from the 17th to the 18th must leave its old
        // day as well as show on the new one.
        QTest::newRow("moved away") << QDate(2025, 3, 17) << QStringList();
        QTest::newRow("moved here")
            << QDate(2025, 3, 18)
            << QStringList {
                   u"Point hebdo déplacé | 2025-03-18T15:00:00Z | 2025-03-18T15:30:00Z"_s
               };
        QTest::newRow("before the clock change") << QDate(2025, 3,
            24) << QStringList { u"Point hebdo | 2025-03-24T08:00:00Z | 2025-03-24T08:30:00Z"_s };
        // The rule repeats at 9:00 Paris time, not at a fixed UTC time: 08:00 UTC on 24 March
        // becomes 07:00 UTC on the 31st, after the change of 30 March.
        QTest::newRow("after the clock change") << QDate(2025, 3,
            31) << QStringList { u"Point hebdo | 2025-03-31T07:00:00Z | 2025-03-31T07:30:00Z"_s };
        // A canceled occurrence is still returned, with its status, whereas an excluded date gives
        // nothing at all.
        QTest::newRow("one occurrence cancelled")
            << QDate(2025, 4, 7)
            << QStringList {
                   u"Point hebdo | 2025-04-07T07:00:00Z | 2025-04-07T07:30:00Z | canceled"_s
               };
        QTest::newRow("after its end") << QDate(2025, 5, 5) << QStringList();
    }

    void repeatingEvents()
    {
        QFETCH(QDate, date);
        QFETCH(QStringList, expected);
        listSources(QStringList { putFile(u"weekly.ics"_s, fixture(u"weekly.ics"_s)) });
        IcsCalendar calendar(*m_defaults);
        QCOMPARE(day(calendar, date), expected);
    }

    void floatingTimeTheClockSkips()
    {
        // 2:30 does not exist in Paris on 30 March 2025: it is read as 3:30 summer time, one
        // hour after 1:30 winter time, as the format says.
        listSources(QStringList { putFile(u"gap.ics"_s,
            calendar("BEGIN:VEVENT\r\nUID:gap@tests\r\nSUMMARY:Saut\r\n"
                     "DTSTART:20250330T023000\r\nDTEND:20250330T043000\r\nEND:VEVENT\r\n")) });
        IcsCalendar reading(*m_defaults);
        // The end, 4:30 summer time, is 02:30 UTC, so the event lasts one real hour although its
        // written times are two apart.
        QCOMPARE(day(reading, QDate(2025, 3, 30)),
            QStringList { u"Saut | 2025-03-30T01:30:00Z | 2025-03-30T02:30:00Z"_s });
        // Nor does it show on other days.
        QCOMPARE(day(reading, QDate(2025, 6, 2)), QStringList());
    }

    void filesAreReadAtEachCall()
    {
        const QString path = putFile(u"cal.ics"_s, fixture(u"weekly.ics"_s));
        // Unreadable entries are skipped, the others still read, in the order listed.
        const QString folder = m_env->path(u"calendars"_s);
        const QString garbage = putFile(u"garbage.ics"_s, "not a calendar\n\0\x01\x02");
        listSources(QStringList { u"/nowhere/cal.ics"_s, folder, garbage, path });
        // One reader serves both calls below. The weekly file has nothing on 2 June, so the first
        // answer is empty; the eight events of the second can come only from reading the replaced
        // file again.
        IcsCalendar calendar(*m_defaults);
        QCOMPARE(day(calendar, QDate(2025, 6, 2)), QStringList());
        QVERIFY(m_env->writeFile(path, fixture(u"day.ics"_s)));
        QCOMPARE(day(calendar, QDate(2025, 6, 2)).size(), 8);
    }

    // Each row pairs a calendar with the reason the log must give for skipping it, so a row fails
    // if the calendar is stopped by a different bound than the one it is aimed at.
    void hostileCalendars_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("bound");
        QTest::newRow("deep nesting") << QByteArray("BEGIN:VCALENDAR\r\n").repeated(200000)
                                      << u"components nested too deep"_s;
        // 15 MB of title, folded as the format asks.
        QByteArray title = "SUMMARY:";
        // No line in the file exceeds 82 bytes, yet unfolding joins them into a title of 14.8
        // million characters, so the length has to be bounded after unfolding too.
        for (int i = 0; i < 200000; ++i)
            title += QByteArray(74, 'a') + "\r\n ";
        QTest::newRow("huge line") << calendar(eventWith(title + "a\r\n")) << u"a line too long"_s;
        QTest::newRow("huge unfolded line")
            << calendar(eventWith("SUMMARY:" + QByteArray(15 << 20, 'a') + "\r\n"))
            << u"a line too long"_s;
        // From 10:00 UTC to the end of the Paris day at 22:00 UTC, this alone would give 43,200
        // occurrences.
        QTest::newRow("endless rule")
            << calendar(eventWith("RRULE:FREQ=SECONDLY\r\n")) << u"an event repeating too often"_s;
        // Every half minute since May, written as an hourly rule.
        QByteArray minutes;
        // Sixty minutes times two seconds is 120 occurrences an hour. From 1 May 10:00 UTC to the
        // start of the day asked for is 756 hours, so 90,720 are passed before the first one that
        // counts: the rule's frequency alone does not tell how dense it is.
        for (int i = 0; i < 60; ++i)
            minutes += (i ? "," : "") + QByteArray::number(i);
        QTest::newRow("many occurrences an hour")
            << calendar("BEGIN:VEVENT\r\nUID:often@tests\r\nDTSTART:20250501T100000Z\r\nRRULE:"
                        "FREQ=HOURLY;BYMINUTE="
                   + minutes + ";BYSECOND=0,30\r\nEND:VEVENT\r\n")
            << u"an event repeating too often"_s;
        // libical would look for 30 February minute by minute until the year 2582.
        QTest::newRow("rule with no time")
            << calendar(eventWith("RRULE:FREQ=MINUTELY;BYMONTH=2;BYMONTHDAY=30\r\n"))
            << u"an event repeating too often"_s;
        QTest::newRow("bad zone") << calendar(
            zone("FREQ=SECONDLY") + eventWith("DTSTART;TZID=Ailleurs:20250602T100000\r\n"))
                                  << u"a time zone changing too often"_s;
        // Eighteen days times sixteen hours is 288 changes a month, about 190,000 between 1970 and
        // 2025, from a rule that is only monthly.
        QTest::newRow("zone with too many changes")
            << calendar(zone("FREQ=MONTHLY;BYMONTHDAY=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18"
                             ";BYHOUR=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16")
                   + eventWith("DTSTART;TZID=Ailleurs:20250602T100000\r\n"))
            << u"a time zone changing too often"_s;
        QTest::newRow("slow to read") << slowCalendar() << u"too long to read"_s;
    }

    // The log message has to be announced before the reading; QtTest fails the row if it never
    // arrives.
    void hostileCalendars()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, bound);
        const QString hostile = putFile(u"hostile.ics"_s, text);
        // The hostile file is listed first, so the eight events of the day file show that reading
        // goes on after a skip.
        listSources(QStringList { hostile, putFile(u"day.ics"_s, fixture(u"day.ics"_s)) });
        IcsEvents::Limits limits;
        // Only the time bound is shortened, to keep the slow row quick; the other limits stay at
        // their defaults.
        limits.time = std::chrono::milliseconds(300);
        IcsCalendar reading(
            *m_defaults, QTimeZone::systemTimeZone(), IcsCalendar::PlainHttp::refused, limits);
        // Skipped, and named in the log; the other calendar still counts.
        QTest::ignoreMessage(QtInfoMsg,
            QRegularExpression(u"^Tavio: calendar skipped \\("_s + QRegularExpression::escape(bound)
                + u"\\): "_s + QRegularExpression::escape(hostile) + u"$"_s));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(day(reading, QDate(2025, 6, 2)).size(), 8);
        // Within its bound: a read under way is stopped at its time bound, past it by one step
        // of libical at most.
        QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
    }

    void readsOffTheGuiThread()
    {
        // The slow calendar comes first, so the day file's events arrive only once its time has
        // run out.
        listSources(QStringList {
            putFile(u"slow.ics"_s, slowCalendar()), putFile(u"day.ics"_s, fixture(u"day.ics"_s)) });
        IcsEvents::Limits limits;
        limits.time = std::chrono::milliseconds(1000);
        IcsCalendar reading(
            *m_defaults, QTimeZone::systemTimeZone(), IcsCalendar::PlainHttp::refused, limits);

        // The event loop keeps turning while the calendar is read: a timer ticks, and the
        // largest gap between its ticks stays within a few frames. A read on this thread would
        // hold it for the whole second.
        QThread* resumedOn = nullptr;
        // The lambda is kept in a named variable because its coroutine reaches the captures
        // through the closure object; a temporary one would be gone by the time the coroutine
        // resumes.
        const auto read = [&]() -> QCoro::Task<QList<CalendarSource::Event>> {
            QCoro::Task<QList<CalendarSource::Event>> events = reading.events(
                parisMidnight(QDate(2025, 6, 2)), parisMidnight(QDate(2025, 6, 3)));
            QList<CalendarSource::Event> found = co_await events;
            resumedOn = QThread::currentThread();
            co_return found;
        };
        QElapsedTimer clock;
        clock.start();
        LoopWatch loop(5);
        const std::optional<QList<CalendarSource::Event>> events = Tasks::result(read());
        // Stopped before the checks, so that their own time is not measured as a gap in the loop.
        loop.stop();

        QVERIFY(events.has_value());
        QCOMPARE(events->size(), 8);
        // The slow calendar really kept its reader busy for its time bound.
        QVERIFY2(clock.elapsed() >= 900, qPrintable(QString::number(clock.elapsed())));
        // Enough ticks are needed for the largest gap to mean something: a watch that barely ran
        // could report a small one.
        QVERIFY(loop.ticks() > 20);
        // The bound of 80 ms is far under the 1000 ms that the slow calendar takes, so a blocked
        // loop cannot pass.
        QVERIFY2(loop.worst() < 80, qPrintable(u"largest gap %1 ms"_s.arg(loop.worst())));
        // The awaiting coroutine goes on on its own thread.
        QCOMPARE(resumedOn, QThread::currentThread());
    }

    void addresses()
    {
        HttpServer server;
        server.always("GET", u"/cal.ics"_s,
            HttpServer::Reply::fixed(200, fixture(u"day.ics"_s), "text/calendar"));
        server.always("GET", u"/broken.ics"_s, HttpServer::Reply::fixed(500, "oops"));
        // One byte over the limit, the smallest body that has to be refused.
        server.always("GET", u"/huge.ics"_s,
            HttpServer::Reply::fixed(200, QByteArray(IcsCalendar::maxBytes + 1, 'x')));
        QUrl withUser = server.url(u"/cal.ics"_s);
        // Credentials written in the address must not turn into a request header, which the loop
        // at the end checks.
        withUser.setUserInfo(u"nilo:secret"_s);
        // The two addresses that fail come before the good one, so its events also show that a
        // failed download does not end the reading.
        listSources(QStringList { server.url(u"/broken.ics"_s).toString(),
            server.url(u"/huge.ics"_s).toString(), withUser.toString() });

        IcsCalendar refusing(*m_defaults);
        // Plain http is refused, on the loopback interface too: nothing is asked.
        QCOMPARE(refusing.access(), CalendarSource::Access::denied);
        QCOMPARE(day(refusing, QDate(2025, 6, 2)), QStringList());
        // Checked before the second reader exists, as both share this server and its count.
        QCOMPARE(server.requestCount(), 0);

        IcsCalendar calendar(
            *m_defaults, QTimeZone::systemTimeZone(), IcsCalendar::PlainHttp::loopback);
        QCOMPARE(calendar.access(), CalendarSource::Access::fullAccess);
        const QStringList events = day(calendar, QDate(2025, 6, 2));
        QCOMPARE(events.size(), 8);
        QCOMPARE(events.first(),
            u"Réunion annulée | 2025-06-02T08:00:00Z | 2025-06-02T09:00:00Z | canceled"_s);
        // One request per listed address: the failures are not retried, and access() together with
        // the reading cost no more than these three.
        QCOMPARE(server.requestCount(), 3);
        for (const HttpServer::Request& request : server.requests()) {
            QVERIFY(!request.hasHeader("Authorization"));
            QVERIFY(!request.hasHeader("Cookie"));
        }
    }
};

TAVIO_TEST(CalendarTest)

#include "CalendarTest.moc"
