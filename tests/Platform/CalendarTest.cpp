#include "Platform/IcsCalendar.h"

#include "Base/Defaults.h"

#include "support/HttpServer.h"
#include "support/TaskOutcome.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QFile>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(CALENDAR_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

QString utc(const QDateTime& moment)
{
    return moment.toUTC().toString(Qt::ISODate);
}

// One occurrence as a line: title, start and end in UTC, then what is not ordinary about it.
QString line(const CalendarSource::Event& event)
{
    QStringList parts { event.title.value_or(u"(sans titre)"_s), utc(event.start),
        event.end ? utc(*event.end) : u"-"_s };
    if (event.allDay)
        parts.append(u"all-day"_s);
    if (event.status == CalendarSource::Status::canceled)
        parts.append(u"canceled"_s);
    if (event.status == CalendarSource::Status::tentative)
        parts.append(u"tentative"_s);
    if (event.status == CalendarSource::Status::confirmed)
        parts.append(u"confirmed"_s);
    if (event.availability == CalendarSource::Availability::free)
        parts.append(u"free"_s);
    return parts.join(u" | "_s);
}

QStringList lines(const QList<CalendarSource::Event>& events)
{
    QStringList all;
    for (const CalendarSource::Event& event : events)
        all.append(line(event));
    return all;
}

QDateTime parisMidnight(QDate day)
{
    return day.startOfDay(QTimeZone("Europe/Paris"));
}

} // namespace

class CalendarTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempEnv> m_env;
    std::unique_ptr<Defaults> m_defaults;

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
        m_defaults.reset();
        m_env.reset();
    }

    void access_data()
    {
        QTest::addColumn<QVariant>("sources");
        QTest::addColumn<int>("access");
        const int notDetermined = int(CalendarSource::Access::notDetermined);
        const int denied = int(CalendarSource::Access::denied);
        const int full = int(CalendarSource::Access::fullAccess);
        QTest::newRow("none set") << QVariant() << notDetermined;
        QTest::newRow("empty list") << QVariant(QStringList()) << notDetermined;
        QTest::newRow("missing file") << QVariant(QStringList { u"/nowhere/cal.ics"_s }) << denied;
        QTest::newRow("a folder") << QVariant(QStringList { u"/tmp"_s }) << denied;
        QTest::newRow("relative path") << QVariant(QStringList { u"cal.ics"_s }) << denied;
        QTest::newRow("http address")
            << QVariant(QStringList { u"http://calendar.example/cal.ics"_s }) << denied;
        QTest::newRow("not a text") << QVariant(QVariantList { 42 }) << denied;
        QTest::newRow("https address")
            << QVariant(QStringList { u"https://calendar.example/cal.ics"_s }) << full;
        QTest::newRow("webcal address")
            << QVariant(QStringList { u"webcal://calendar.example/cal.ics"_s }) << full;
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
        QVERIFY(m_env->writeFile(u"hand.json"_s,
            "{ \"calendar.sources\": { \"list\": [ { \"string\": \"~/Agenda/travail.ics\" },\n"
            "  { \"string\": \"webcal://agenda.example/perso.ics\" } ] } }\n"));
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
        QCOMPARE(day(calendar, QDate(2025, 6, 2)), expected);
    }

    void repeatingEvents_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("first") << QDate(2025, 3,
            3) << QStringList { u"Point hebdo | 2025-03-03T08:00:00Z | 2025-03-03T08:30:00Z"_s };
        QTest::newRow("added date") << QDate(2025, 3,
            5) << QStringList { u"Point hebdo | 2025-03-05T11:00:00Z | 2025-03-05T11:30:00Z"_s };
        QTest::newRow("excluded date") << QDate(2025, 3, 10) << QStringList();
        QTest::newRow("moved away") << QDate(2025, 3, 17) << QStringList();
        QTest::newRow("moved here")
            << QDate(2025, 3, 18)
            << QStringList {
                   u"Point hebdo déplacé | 2025-03-18T15:00:00Z | 2025-03-18T15:30:00Z"_s
               };
        QTest::newRow("before the clock change") << QDate(2025, 3,
            24) << QStringList { u"Point hebdo | 2025-03-24T08:00:00Z | 2025-03-24T08:30:00Z"_s };
        QTest::newRow("after the clock change") << QDate(2025, 3,
            31) << QStringList { u"Point hebdo | 2025-03-31T07:00:00Z | 2025-03-31T07:30:00Z"_s };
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

    void filesAreReadAtEachCall()
    {
        const QString path = putFile(u"cal.ics"_s, fixture(u"weekly.ics"_s));
        // Unreadable entries are skipped, the others still read, in the order listed.
        const QString folder = m_env->path(u"calendars"_s);
        const QString garbage = putFile(u"garbage.ics"_s, "not a calendar\n\0\x01\x02");
        listSources(QStringList { u"/nowhere/cal.ics"_s, folder, garbage, path });
        IcsCalendar calendar(*m_defaults);
        QCOMPARE(day(calendar, QDate(2025, 6, 2)), QStringList());
        QVERIFY(m_env->writeFile(path, fixture(u"day.ics"_s)));
        QCOMPARE(day(calendar, QDate(2025, 6, 2)).size(), 8);
    }

    void addresses()
    {
        HttpServer server;
        server.always("GET", u"/cal.ics"_s,
            HttpServer::Reply::fixed(200, fixture(u"day.ics"_s), "text/calendar"));
        server.always("GET", u"/broken.ics"_s, HttpServer::Reply::fixed(500, "oops"));
        server.always("GET", u"/huge.ics"_s,
            HttpServer::Reply::fixed(200, QByteArray(IcsCalendar::maxBytes + 1, 'x')));
        QUrl withUser = server.url(u"/cal.ics"_s);
        withUser.setUserInfo(u"nilo:secret"_s);
        listSources(QStringList { server.url(u"/broken.ics"_s).toString(),
            server.url(u"/huge.ics"_s).toString(), withUser.toString() });

        IcsCalendar refusing(*m_defaults);
        // Plain http is refused, on the loopback interface too: nothing is asked.
        QCOMPARE(refusing.access(), CalendarSource::Access::denied);
        QCOMPARE(day(refusing, QDate(2025, 6, 2)), QStringList());
        QCOMPARE(server.requestCount(), 0);

        IcsCalendar calendar(
            *m_defaults, QTimeZone::systemTimeZone(), IcsCalendar::PlainHttp::loopback);
        QCOMPARE(calendar.access(), CalendarSource::Access::fullAccess);
        const QStringList events = day(calendar, QDate(2025, 6, 2));
        QCOMPARE(events.size(), 8);
        QCOMPARE(events.first(),
            u"Réunion annulée | 2025-06-02T08:00:00Z | 2025-06-02T09:00:00Z | canceled"_s);
        QCOMPARE(server.requestCount(), 3);
        for (const HttpServer::Request& request : server.requests()) {
            QVERIFY(!request.hasHeader("Authorization"));
            QVERIFY(!request.hasHeader("Cookie"));
        }
    }
};

TAVIO_TEST(CalendarTest)

#include "CalendarTest.moc"
