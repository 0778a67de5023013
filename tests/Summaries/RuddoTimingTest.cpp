#include "Summaries/RuddoTiming.h"
#include "Runner/ProjectNames.h"
#include "support/TestMain.h"

#include "SummaryTestData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace SummaryTestData;

using Timings = QList<RuddoTiming>;
using MaybeTimings = std::optional<QList<RuddoTiming>>;
using Names = QHash<QString, QString>;
using Lines = QList<DayEnd::ProjectTime>;

namespace {

QByteArray timingsReply(const QList<QJsonObject>& entries)
{
    QJsonArray array;
    for (const QJsonObject& entry : entries)
        array.append(entry);
    return QJsonDocument(QJsonObject { { u"timings"_s, array } }).toJson();
}

RuddoTiming human(const QDateTime& start, qint64 ms, std::optional<QString> project = std::nullopt,
    std::optional<QString> folder = std::nullopt, const QString& kind = u"human"_s)
{
    return RuddoTiming { std::move(project), std::move(folder), kind, ms, start };
}

Session session(const QDateTime& start, int seconds,
    std::optional<QString> projectID = std::nullopt,
    std::optional<QString> projectName = std::nullopt, std::optional<bool> sent = std::nullopt)
{
    Session result(start, std::nullopt, std::move(projectID), std::move(projectName));
    // Two segments, so the tracked time is their sum.
    const int first = seconds / 2;
    result.segments
        = { Segment { u"App"_s, std::nullopt, std::nullopt, start, start.addSecs(first) },
              Segment { u"App"_s, std::nullopt, std::nullopt, start.addSecs(first + 30),
                  start.addSecs(seconds + 30) } };
    result.end = start.addSecs(seconds + 30);
    result.sentToRuddo = sent;
    return result;
}

QString describe(const Lines& lines)
{
    QStringList parts;
    for (const DayEnd::ProjectTime& line : lines)
        parts.append(line.name + u'=' + QString::number(line.seconds));
    return parts.join(u", "_s);
}

} // namespace

class RuddoTimingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parseTimings_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<Timings>("timings");

        const QString at = u"2025-03-04T05:06:07Z"_s;
        const QDateTime atDate = utc(2025, 3, 4, 5, 6, 7);
        QTest::newRow("date forms")
            << timingsReply({ { { u"started_at"_s, at }, { u"kind"_s, u"human"_s },
                                  { u"ms"_s, 1000 } },
                   { { u"started_at"_s, u"2025-03-04T05:06:07.250+01:00"_s }, { u"ms"_s, 2000 } },
                   { { u"started_at"_s, u"2025-03-04 05:06:07"_s }, { u"ms"_s, 3000 } },
                   { { u"started_at"_s, u"2025-03-04T05:06:07"_s } },
                   { { u"started_at"_s, 1741064767 } }, { { u"ms"_s, 4000 } } })
            << Timings { human(atDate, 1000),
                   RuddoTiming { std::nullopt, std::nullopt, QString(), 2000,
                       QDateTime(QDate(2025, 3, 4), QTime(4, 6, 7, 250), Qt::UTC) } };
        QTest::newRow("fields") << timingsReply(
            { { { u"started_at"_s, at }, { u"project_id"_s, u"p1"_s }, { u"folder"_s, u"/dev/a"_s },
                  { u"kind"_s, u"human"_s }, { u"ms"_s, 1500.9 } },
                { { u"started_at"_s, at }, { u"project_id"_s, u""_s }, { u"folder"_s, u""_s },
                    { u"kind"_s, 3 }, { u"ms"_s, -2.5 } },
                { { u"started_at"_s, at }, { u"project_id"_s, 7 }, { u"folder"_s, 7 },
                    { u"ms"_s, u"1500"_s } },
                { { u"started_at"_s, at }, { u"ms"_s, true } } })
                                << Timings { human(atDate, 1500, u"p1"_s, u"/dev/a"_s),
                                       human(atDate, -2, std::nullopt, u""_s, QString()),
                                       human(atDate, 0, std::nullopt, std::nullopt, QString()),
                                       human(atDate, 0, std::nullopt, std::nullopt, QString()) };
        // Durations no 64-bit integer holds give 0 rather than an undefined conversion.
        QTest::newRow("ms out of range")
            << timingsReply({ { { u"started_at"_s, at }, { u"ms"_s, 1e300 } },
                   { { u"started_at"_s, at }, { u"ms"_s, -1e19 } } })
            << Timings { human(atDate, 0, std::nullopt, std::nullopt, QString()),
                   human(atDate, 0, std::nullopt, std::nullopt, QString()) };
        QTest::newRow("ms at 64-bit edges")
            << QByteArray(
                   "{\"timings\": [{\"started_at\": \"2025-03-04T05:06:07Z\", \"ms\": "
                   "9223372036854775807},"
                   " {\"started_at\": \"2025-03-04T05:06:07Z\", \"ms\": 9223372036854775808}]}")
            << Timings { human(atDate, std::numeric_limits<qint64>::max(), std::nullopt,
                             std::nullopt, QString()),
                   human(atDate, 0, std::nullopt, std::nullopt, QString()) };
        QTest::newRow("ms too large to parse") << QByteArray(
            "{\"timings\": [{\"started_at\": \"2025-03-04T05:06:07Z\", \"ms\": 1e400}]}")
                                               << Timings();
        QTest::newRow("one element not an object") << QByteArray(
            "{\"timings\": [{\"started_at\": \"2025-03-04T05:06:07Z\", \"ms\": 1}, 2]}")
                                                   << Timings();
        QTest::newRow("timings not an array") << QByteArray("{\"timings\": {}}") << Timings();
        QTest::newRow("no timings") << QByteArray("{}") << Timings();
        QTest::newRow("top-level array") << QByteArray("[]") << Timings();
        QTest::newRow("not JSON") << QByteArray("timings") << Timings();
    }

    void parseTimings()
    {
        QFETCH(QByteArray, reply);
        QFETCH(Timings, timings);
        QCOMPARE(::parseTimings(reply), timings);
    }

    void projectHours_data()
    {
        QTest::addColumn<MaybeTimings>("timings");
        QTest::addColumn<QList<Session>>("sessions");
        QTest::addColumn<Lines>("lines");

        const QDateTime start = inParis(2025, 3, 4);
        const QDateTime end = inParis(2025, 3, 5);
        const QDateTime noon = inParis(2025, 3, 4, 12);

        QTest::newRow("one minute floor")
            << MaybeTimings(Timings { human(noon, 59'999, u"p1"_s), human(noon, 60'000, u"p2"_s) })
            << QList<Session>() << Lines { { u"Site vitrine"_s, 60 } };
        QTest::newRow("only exactly human")
            << MaybeTimings(Timings { human(noon, 600'000, u"p1"_s, std::nullopt, u"Human"_s),
                   human(noon, 600'000, u"p1"_s, std::nullopt, u"agent"_s),
                   human(noon, 120'000, u"p1"_s) })
            << QList<Session>() << Lines { { u"Compta"_s, 120 } };
        QTest::newRow("interval bounds")
            << MaybeTimings(Timings { human(start, 120'000, u"p1"_s), human(end, 600'000, u"p1"_s),
                   human(start.addSecs(-1), 600'000, u"p1"_s),
                   human(end.addSecs(-60), 3'600'000, u"p2"_s) }) // runs past the end, counts whole
            << QList<Session>() << Lines { { u"Site vitrine"_s, 3600 }, { u"Compta"_s, 120 } };
        QTest::newRow("naming by map, folder or none")
            << MaybeTimings(
                   Timings { human(noon, 600'000, u"unknown"_s, u"/home/l/dev/site-vitrine"_s),
                       human(noon, 300'000, u"unknown"_s, u"/home/l/dev/atelier/"_s),
                       human(noon, 240'000, std::nullopt, u"/"_s),
                       human(noon, 60'000, std::nullopt, u""_s), human(noon, 120'000, u"unknown"_s),
                       human(noon, 200'000, u"p1"_s, u"/x/folder-not-used"_s) })
            << QList<Session>()
            << Lines { { u"site-vitrine"_s, 600 }, { u"Sans projet"_s, 420 }, { u"atelier"_s, 300 },
                   { u"Compta"_s, 200 } };
        QTest::newRow("same name adds up")
            << MaybeTimings(Timings { human(noon, 1'800'000, u"p1"_s),
                   human(noon, 900'000, std::nullopt, u"/dev/Compta"_s) })
            << QList<Session> { session(noon, 900, std::nullopt, u"Compta"_s) }
            << Lines { { u"Compta"_s, 3600 } };
        QTest::newRow("ties by name")
            << MaybeTimings(Timings { human(noon, 3'600'000, u"p1"_s),
                   human(noon, 3'600'000, std::nullopt, u"/a/Atelier"_s),
                   human(noon, 7'200'000, std::nullopt, u"/a/Zèbre"_s) })
            << QList<Session>()
            << Lines { { u"Zèbre"_s, 7200 }, { u"Atelier"_s, 3600 }, { u"Compta"_s, 3600 } };

        const QList<Session> sessions { session(noon, 600, u"p1"_s, std::nullopt, true),
            session(noon, 300, u"p2"_s, std::nullopt, false),
            session(noon, 240, u"p1"_s, u"Perso"_s), session(noon, 180, u"unknown"_s),
            session(start, 120), session(end, 900), session(start.addSecs(-1), 900) };
        QTest::newRow("sessions, runner answered")
            << MaybeTimings(Timings {}) << sessions
            << Lines { { u"Sans projet"_s, 300 }, { u"Site vitrine"_s, 300 }, { u"Perso"_s, 240 } };
        QTest::newRow("sessions, runner not asked")
            << MaybeTimings() << sessions
            << Lines { { u"Compta"_s, 600 }, { u"Sans projet"_s, 300 }, { u"Site vitrine"_s, 300 },
                   { u"Perso"_s, 240 } };
        QTest::newRow("nothing") << MaybeTimings() << QList<Session>() << Lines();
    }

    void projectHours()
    {
        QFETCH(MaybeTimings, timings);
        QFETCH(QList<Session>, sessions);
        QFETCH(Lines, lines);
        const Names names { { u"p1"_s, u"Compta"_s }, { u"p2"_s, u"Site vitrine"_s } };
        const Lines result
            = ::projectHours(timings, names, sessions, inParis(2025, 3, 4), inParis(2025, 3, 5));
        QCOMPARE(describe(result), describe(lines));
    }

    void projectHoursFromReplies()
    {
        const QByteArray timings = timingsReply({ { { u"started_at"_s, u"2025-03-04T09:00:00Z"_s },
            { u"project_id"_s, u""_s }, { u"folder"_s, u"/dev/site-vitrine"_s },
            { u"kind"_s, u"human"_s }, { u"ms"_s, 5'400'000 } } });
        const Names names = projectNames("{\"projects\": [{\"id\": \"\", \"name\": \"Vide\"}]}");
        const Lines lines = ::projectHours(
            ::parseTimings(timings), names, {}, inParis(2025, 3, 4), inParis(2025, 3, 5));
        QCOMPARE(describe(lines), u"site-vitrine=5400"_s);
    }

    void dayHours()
    {
        // 30 March 2025 lasts 23 hours in Paris.
        const Timings timings { human(inParis(2025, 3, 30), 120'000, u"p1"_s),
            human(inParis(2025, 3, 30, 23, 59), 120'000, u"p1"_s),
            human(inParis(2025, 3, 31), 600'000, u"p1"_s),
            human(inParis(2025, 3, 29, 23, 59), 600'000, u"p1"_s) };
        const Lines lines
            = ::dayHours(timings, { { u"p1"_s, u"Compta"_s } }, utc(2025, 3, 30, 12), paris());
        QCOMPARE(describe(lines), u"Compta=240"_s);
    }

    void runCountsOfADay()
    {
        const QByteArray reply
            = "{\"runs\": [{\"started_at\": \"2025-03-29T23:00:00Z\", \"status\": \"success\"},"
              " {\"started_at\": \"2025-03-30T21:59:59Z\", \"status\": \"failed\"},"
              " {\"started_at\": \"2025-03-30T22:00:00Z\", \"status\": \"success\"},"
              " {\"started_at\": \"2025-03-29T22:59:59Z\", \"status\": \"timeout\"}]}";
        // Paris midnight of 30 March is 23:00 UTC the day before; the next one is 22:00 UTC.
        const RunCounts counts = ::runCounts(reply, inParis(2025, 3, 30, 15), paris());
        QCOMPARE(counts.ok, qint64(1));
        QCOMPARE(counts.failed, qint64(1));
    }

    void ruddoSince_data()
    {
        QTest::addColumn<QDateTime>("day");
        QTest::addColumn<QString>("since");
        QTest::newRow("winter") << inParis(2025, 3, 4, 17, 45, 12) << u"2025-03-03T23:00:00Z"_s;
        QTest::newRow("midnight") << inParis(2025, 3, 4) << u"2025-03-03T23:00:00Z"_s;
        QTest::newRow("summer") << inParis(2025, 7, 1, 9) << u"2025-06-30T22:00:00Z"_s;
        QTest::newRow("UTC moment on the next Paris day")
            << utc(2025, 3, 4, 23, 30) << u"2025-03-04T23:00:00Z"_s;
    }

    void ruddoSince()
    {
        QFETCH(QDateTime, day);
        QFETCH(QString, since);
        QCOMPARE(::ruddoSince(day, paris()), since);
    }
};

TAVIO_TEST(RuddoTimingTest)
#include "RuddoTimingTest.moc"
