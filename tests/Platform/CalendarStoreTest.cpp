// The desktop's calendar store on a bus of the test's own: evolution-data-server's registry and
// calendar factory over a local calendar the test writes, read by the backend and by the day
// tab, the morning summary and the day-end summary; then no store at all; then a store whose
// registry or calendar factory is stopped, while the GUI thread's loop is timed. One class per
// run of the program, each with its own bus.
#include "Platform/CalendarStoreEds.h"
#include "Platform/DesktopCalendar.h"
#include "Platform/IcsCalendar.h"

#include "../Assistant/AssistantRig.h"
#include "../Notch/DayFixtures.h"
#include "Hub/HubPaths.h"
#include "Runner/RunnerClient.h"
#include "Tavio/Notch/DayModel.h"
#include "Tavio/Summaries/DayEndModel.h"
#include "Tavio/Summaries/MorningModel.h"
#include "support/EdsSession.h"
#include "support/HttpServer.h"
#include "support/LoopWatch.h"
#include "support/TaskOutcome.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using Access = CalendarSource::Access;
using Event = CalendarSource::Event;

namespace {

const QTimeZone paris("Europe/Paris");

QByteArray fixture(const char* name)
{
    return TestFiles::contents(QStringLiteral(STORE_FIXTURES "/") + QLatin1String(name));
}

QDateTime parisTime(int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(2025, month, day), QTime(hour, minute), paris);
}

QString utc(const QDateTime& moment)
{
    return moment.toUTC().toString(Qt::ISODate);
}

// One occurrence as a line: title, start and end in UTC, then what is not ordinary about it.
QString line(const std::optional<QString>& title, const QDateTime& start,
    const std::optional<QDateTime>& end, bool allDay)
{
    QStringList parts { title.value_or(u"(sans titre)"_s), utc(start), end ? utc(*end) : u"-"_s };
    if (allDay)
        parts.append(u"all-day"_s);
    return parts.join(u" | "_s);
}

QStringList lines(const QList<Event>& events)
{
    QStringList all;
    for (const Event& event : events) {
        QString text = line(event.title, event.start, event.end, event.allDay);
        if (event.status == CalendarSource::Status::canceled)
            text += u" | canceled"_s;
        if (event.status == CalendarSource::Status::tentative)
            text += u" | tentative"_s;
        if (event.availability == CalendarSource::Availability::free)
            text += u" | free"_s;
        all.append(text);
    }
    all.sort();
    return all;
}

QStringList lines(const QList<DayEvent>& events)
{
    QStringList all;
    for (const DayEvent& event : events)
        all.append(line(event.title, event.start, event.end, event.allDay));
    return all;
}

// Far below the 1.5 s a blocked loop would show, and above what a busy machine adds.
constexpr qint64 smoothMs = 500;

CalendarStoreEds::Timeouts shortTimeouts()
{
    using namespace std::chrono_literals;
    return CalendarStoreEds::Timeouts { 1500ms, 1500ms, 60000ms };
}

const QString unreadableLog = u"Tavio: calendar unreadable: Cassé"_s;

} // namespace

// The store answers: every enabled calendar is read, recurrences and zones expanded by it.
class CalendarStoreReadTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<EdsSession> m_eds;

private Q_SLOTS:
    void initTestCase()
    {
        if (!EdsSession::installed())
            QSKIP("evolution-data-server is not installed");
        QCOMPARE(QTimeZone::systemTimeZoneId(), QByteArray("Europe/Paris"));
        m_eds = std::make_unique<EdsSession>();
        QVERIFY(m_eds->startBus());
        QVERIFY(m_eds->addCalendar(u"tavio-agenda"_s, u"Agenda"_s, fixture("agenda.ics")));
        QVERIFY(m_eds->addCalendar(u"tavio-hidden"_s, u"Caché"_s, fixture("hidden.ics"), false));
        QVERIFY(m_eds->addCalendar(
            u"tavio-broken"_s, u"Cassé"_s, fixture("hidden.ics"), true, u"tavio-none"_s));
        QVERIFY(m_eds->startStore());
    }

    void cleanupTestCase() { m_eds.reset(); }

    void readsEveryEnabledCalendar()
    {
        CalendarStoreEds store(paris);
        const std::optional<Access> access = Tasks::result(store.requestAccess());
        QVERIFY(access == Access::fullAccess);
        QVERIFY(store.access() == Access::fullAccess);

        // The calendar that cannot open is named in the log; the others still count.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(u"^"_s + unreadableLog));
        const std::optional<QList<Event>> events
            = Tasks::result(store.events(parisTime(3, 14), parisTime(4, 7)));
        QVERIFY(events);
        const QStringList expected {
            // All day on the day the clocks go forward: 23 hours.
            u"Congrès | 2025-03-29T23:00:00Z | 2025-03-30T22:00:00Z | all-day"_s,
            u"Annulé | 2025-03-29T15:00:00Z | 2025-03-29T16:00:00Z | canceled"_s,
            u"Libre | 2025-03-30T08:00:00Z | 2025-03-30T09:00:00Z | free"_s,
            u"Peut-être | 2025-03-29T17:00:00Z | 2025-03-29T18:00:00Z | tentative"_s,
            u"Rendez-vous | 2025-03-29T13:00:00Z | 2025-03-29T14:00:00Z"_s,
            // From 1:00 in winter time to 4:00 in summer time: two hours.
            u"Veille | 2025-03-30T00:00:00Z | 2025-03-30T02:00:00Z"_s,
            // Weekly at 9:00 Paris time: 8:00 UTC in winter, 7:00 in summer; the 22nd left out
            // and the 29th moved to Sunday 11:00.
            u"Yoga | 2025-03-15T08:00:00Z | 2025-03-15T09:00:00Z"_s,
            u"Yoga | 2025-03-30T09:00:00Z | 2025-03-30T10:00:00Z"_s,
            u"Yoga | 2025-04-05T07:00:00Z | 2025-04-05T08:00:00Z"_s,
        };
        QStringList sorted = expected;
        sorted.sort();
        QCOMPARE(lines(*events), sorted);
    }

    void summariesReadTheStoreThenTheListedFiles()
    {
        AssistantRig base;
        // Saturday 29 March 2025, 10:00 in Paris: the clocks go forward the next night.
        base.clock.set(parisTime(3, 29, 10));
        base.make();
        const QString listed = base.env.path(u"listed.ics"_s);
        QVERIFY(base.env.writeFile(listed, fixture("listed.ics")));
        base.defaults.set(IcsCalendar::sourcesKey(), QVariantList { listed });
        DesktopCalendar calendar(std::make_unique<CalendarStoreEds>(paris),
            std::make_unique<IcsCalendar>(base.defaults, paris));
        HttpServer runner;
        RunnerClient runnerClient { runner.baseUrl(), RunnerClient::defaultKeyPath(), 2000 };

        // The day tab: today's busy events, the store's and the file's.
        DayModel day(base.hub, calendar, base.defaults, base.clock);
        day.open({});
        QVERIFY(QTest::qWaitFor([&] { return !day.items().isEmpty() && !day.loading(); }, 10000));
        QStringList titles;
        for (const DayItem& item : day.items())
            titles.append(item.title);
        QCOMPARE(titles, (QStringList { u"Fichier"_s, u"Rendez-vous"_s, u"Peut-être"_s }));
        QCOMPARE(day.notes(), QStringList { DayModel::hubNote });

        // The morning summary's agenda.
        MorningModel morning(MorningModel::Services {
            base.clock, base.defaults, base.hub, calendar, runnerClient, Calendar::current() });
        QVERIFY(Tasks::run(morning.show(*base.assistant, false)).value);
        QVERIFY(morning.summary());
        QCOMPARE(lines(morning.summary()->agenda),
            (QStringList {
                u"Fichier | 2025-03-29T11:30:00Z | 2025-03-29T12:00:00Z"_s,
                u"Rendez-vous | 2025-03-29T13:00:00Z | 2025-03-29T14:00:00Z"_s,
                u"Peut-être | 2025-03-29T17:00:00Z | 2025-03-29T18:00:00Z"_s,
            }));

        // Tomorrow's agenda at the day's end: all day first, then by start.
        DayEndModel dayEnd(DayEndModel::Services { base.clock, base.defaults, base.hub,
            runnerClient, calendar, base.workspace, [] {}, Calendar::current() });
        QVERIFY(Tasks::run(dayEnd.show(*base.assistant, false)).value);
        QVERIFY(dayEnd.summary());
        QCOMPARE(lines(dayEnd.summary()->tomorrow),
            (QStringList {
                u"Congrès | 2025-03-29T23:00:00Z | 2025-03-30T22:00:00Z | all-day"_s,
                u"Veille | 2025-03-30T00:00:00Z | 2025-03-30T02:00:00Z"_s,
                u"Yoga | 2025-03-30T09:00:00Z | 2025-03-30T10:00:00Z"_s,
            }));
    }
};

// No store on the bus: denied at once, and the hub's events stand in with the note.
class CalendarStoreAbsentTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<EdsSession> m_eds;

private Q_SLOTS:
    void initTestCase()
    {
        m_eds = std::make_unique<EdsSession>();
        QVERIFY(m_eds->startBus());
    }

    void cleanupTestCase() { m_eds.reset(); }

    void deniedWithoutWaiting()
    {
        LoopWatch loop(10);
        QElapsedTimer clock;
        clock.start();
        CalendarStoreEds store(paris);
        QVERIFY(Tasks::result(store.requestAccess()) == Access::denied);
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        const std::optional<QList<Event>> events
            = Tasks::result(store.events(parisTime(3, 29), parisTime(3, 30)));
        QVERIFY(events && events->isEmpty());
        QVERIFY2(loop.worst() < smoothMs, qPrintable(QString::number(loop.worst())));
    }

    void theHubsEventsWithTheNote()
    {
        AssistantRig base;
        base.clock.set(QDateTime(QDate(2024, 6, 15), QTime(12, 0), QTimeZone::utc()));
        base.make();
        HttpServer hubServer;
        base.hubAt.point(hubServer.baseUrl(), u"t"_s);
        hubServer.always("GET", u"/"_s + HubPaths::api(HubPaths::work(u"home"_s)),
            HttpServer::Reply::json(200, DayFixtures::home()));
        DesktopCalendar calendar(std::make_unique<CalendarStoreEds>(paris),
            std::make_unique<IcsCalendar>(base.defaults, paris));
        DayModel day(base.hub, calendar, base.defaults, base.clock);
        day.open({});
        QVERIFY(QTest::qWaitFor([&] { return !day.notes().isEmpty() && !day.loading(); }, 10000));
        QCOMPARE(day.notes(), QStringList { DayModel::calendarNote });
        QStringList titles;
        for (const DayItem& item : day.items())
            titles.append(item.title);
        titles.sort();
        QCOMPARE(titles, (QStringList { u"Devis Nova"_s, u"Point hub"_s }));
    }
};

// A store that stops answering: the GUI thread's loop keeps turning and the waits end.
class CalendarStoreSlowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<EdsSession> m_eds;

private Q_SLOTS:
    void initTestCase()
    {
        if (!EdsSession::installed())
            QSKIP("evolution-data-server is not installed");
        m_eds = std::make_unique<EdsSession>();
        QVERIFY(m_eds->startBus());
        QVERIFY(m_eds->addCalendar(u"tavio-agenda"_s, u"Agenda"_s, fixture("agenda.ics")));
        QVERIFY(m_eds->startStore());
    }

    void cleanupTestCase() { m_eds.reset(); }

    void aRegistryThatHangs()
    {
        m_eds->pauseRegistry(true);
        LoopWatch loop(10);
        QElapsedTimer clock;
        clock.start();
        {
            CalendarStoreEds store(paris, shortTimeouts());
            QVERIFY(store.access() == Access::notDetermined);
            QVERIFY(Tasks::result(store.requestAccess()) == Access::denied);
            const qint64 waited = clock.elapsed();
            QVERIFY2(waited >= 1400 && waited < 4000, qPrintable(QString::number(waited)));
            const std::optional<QList<Event>> events
                = Tasks::result(store.events(parisTime(3, 29), parisTime(3, 30)));
            QVERIFY(events && events->isEmpty());
            qInfo() << "registry stopped: longest turn of the loop" << loop.worst() << "ms";
            QVERIFY2(loop.worst() < smoothMs, qPrintable(QString::number(loop.worst())));
            m_eds->pauseRegistry(false);
        }
    }

    void aCalendarFactoryThatHangs()
    {
        CalendarStoreEds store(paris, shortTimeouts());
        QVERIFY(Tasks::result(store.requestAccess()) == Access::fullAccess);
        m_eds->pauseFactory(true);
        LoopWatch loop(10);
        QElapsedTimer clock;
        clock.start();
        const std::optional<QList<Event>> none
            = Tasks::result(store.events(parisTime(3, 29), parisTime(3, 31)));
        const qint64 waited = clock.elapsed();
        QVERIFY(none && none->isEmpty());
        QVERIFY2(waited >= 1400 && waited < 4000, qPrintable(QString::number(waited)));
        qInfo() << "factory stopped: longest turn of the loop" << loop.worst() << "ms";
        QVERIFY2(loop.worst() < smoothMs, qPrintable(QString::number(loop.worst())));

        // Once it answers again, so does a later reading (the factory may first take longer
        // than one reading's wait to start the calendar's backend).
        m_eds->pauseFactory(false);
        bool read = false;
        for (int attempt = 0; attempt < 10 && !read; ++attempt) {
            const std::optional<QList<Event>> found
                = Tasks::result(store.events(parisTime(3, 29), parisTime(3, 31)));
            read = found
                && lines(*found).contains(
                    u"Rendez-vous | 2025-03-29T13:00:00Z | 2025-03-29T14:00:00Z"_s);
        }
        QVERIFY(read);
    }
};

TAVIO_TEST(CalendarStoreReadTest)
TAVIO_TEST(CalendarStoreAbsentTest)
TAVIO_TEST(CalendarStoreSlowTest)

#include "CalendarStoreTest.moc"
