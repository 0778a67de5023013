#include "Tavio/Summaries/DayEndModel.h"
#include "Tavio/Summaries/MorningModel.h"

#include "Base/Defaults.h"
#include "Hub/HubClient.h"
#include "Notifications/ZulkApproval.h"

#include "support/FakeCalendarSource.h"
#include "support/FakeWorkspace.h"
#include "support/HttpServer.h"
#include "support/MemorySecretStore.h"
#include "support/TaskOutcome.h"
#include "support/TempEnv.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include <QFile>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using Reply = HttpServer::Reply;
using Query = QMap<QString, QString>;

namespace {

// The day-end model with doubles of what its summary needs; only its runner requests are used.
struct RunnerModel {
    TestClock clock;
    Defaults defaults;
    MemorySecretStore secrets;
    HubClient hub { secrets, clock };
    FakeCalendarSource calendar;
    FakeWorkspace workspace;
    DayEndModel model { DayEndModel::Services { clock, defaults, hub, calendar, workspace, {} } };

    explicit RunnerModel(const QString& defaultsPath)
        : defaults(defaultsPath)
    {
    }
};

} // namespace

class RunnerRequestTest : public QObject {
    Q_OBJECT

private:
    // Made before the runner's key path is first asked, so that it lies in a throw-away home.
    std::unique_ptr<TempEnv> m_env;
    std::unique_ptr<HttpServer> m_runner;
    std::unique_ptr<RunnerModel> m_rig;
    DayEndModel* m_model = nullptr;

    void setKey(const QByteArray& key) { QVERIFY(m_env->writeFile(ZulkApproval::keyPath(), key)); }

    std::optional<QByteArray> ask(const QString& path, const Query& query = {})
    {
        const TaskOutcome<std::optional<QByteArray>> outcome
            = Tasks::run(m_model->ruddo(path, query));
        if (!outcome.value)
            qFatal("ruddo() threw");
        return *outcome.value;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_env = std::make_unique<TempEnv>();
        QVERIFY(ZulkApproval::keyPath().startsWith(m_env->home()));
    }

    void cleanupTestCase() { m_env.reset(); }

    void init()
    {
        m_runner = std::make_unique<HttpServer>();
        m_rig = std::make_unique<RunnerModel>(m_env->path(u"defaults.json"_s));
        m_model = &m_rig->model;
        m_model->setRunnerBase(m_runner->baseUrl());
        QFile::remove(ZulkApproval::keyPath());
    }

    void cleanup()
    {
        m_model = nullptr;
        m_rig.reset();
        m_runner.reset();
    }

    void request_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Query>("query");
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("runs since")
            << u"runs"_s
            << Query { { u"since"_s, u"2025-03-03T23:00:00Z"_s }, { u"limit"_s, u"100"_s } }
            << QByteArray("/api/v1/runs?limit=100&since=2025-03-03T23:00:00Z");
        QTest::newRow("timings") << u"timings"_s << Query { { u"limit"_s, u"1000"_s } }
                                 << QByteArray("/api/v1/timings?limit=1000");
        QTest::newRow("projects, no query")
            << u"projects"_s << Query() << QByteArray("/api/v1/projects");
    }

    void request()
    {
        QFETCH(QString, path);
        QFETCH(Query, query);
        QFETCH(QByteArray, target);
        setKey("  zk-live-42\n");
        m_runner->enqueue(Reply::json(200, QByteArray(R"({"ok":true})")));
        QCOMPARE(ask(path, query), std::optional<QByteArray>(R"({"ok":true})"));
        QCOMPARE(m_runner->requestCount(), 1);
        const HttpServer::Request sent = m_runner->lastRequest();
        QCOMPARE(sent.method, QByteArray("GET"));
        QCOMPARE(sent.target, target);
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer zk-live-42"));
        QCOMPARE(sent.header("X-App-Source"), QByteArray("tavio"));
        QVERIFY(sent.body.isEmpty());
    }

    void keyReadAtEachCall()
    {
        m_runner->always("GET", u"/api/v1/projects"_s, Reply::json(200, QByteArray("[]")));
        setKey("first");
        QVERIFY(ask(u"projects"_s));
        setKey("second");
        QVERIFY(ask(u"projects"_s));
        QFile::remove(ZulkApproval::keyPath());
        QCOMPARE(ask(u"projects"_s), std::nullopt);
        QCOMPARE(m_runner->requestCount(), 2);
        QCOMPARE(m_runner->requests().at(0).header("Authorization"), QByteArray("Bearer first"));
        QCOMPARE(m_runner->requests().at(1).header("Authorization"), QByteArray("Bearer second"));
    }

    void noKey_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("file");
        QTest::newRow("no file") << std::optional<QByteArray>();
        QTest::newRow("empty") << std::optional<QByteArray>("");
        QTest::newRow("blank") << std::optional<QByteArray>(" \t\r\n \n");
    }

    void noKey()
    {
        QFETCH(std::optional<QByteArray>, file);
        if (file)
            setKey(*file);
        QCOMPARE(ask(u"projects"_s), std::nullopt);
        QTest::qWait(50);
        QCOMPARE(m_runner->requestCount(), 0);
    }

    void replies_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<std::optional<QByteArray>>("expected");
        QTest::newRow("204") << Reply::fixed(204) << std::optional<QByteArray>();
        QTest::newRow("500") << Reply::fixed(500, "boom") << std::optional<QByteArray>();
        QTest::newRow("empty 200") << Reply::fixed(200) << std::optional<QByteArray>(QByteArray());
        QTest::newRow("body cut short")
            << Reply::cut(200, "[1,2,3,4,5,6]", 4) << std::optional<QByteArray>();
        // The key stays on the runner's own address.
        QTest::newRow("redirect") << Reply::fixed(302).withHeader("Location", "/api/v1/elsewhere")
                                  << std::optional<QByteArray>();
    }

    void replies()
    {
        QFETCH(Reply, reply);
        QFETCH(std::optional<QByteArray>, expected);
        setKey("key");
        m_runner->enqueue(reply);
        m_runner->always("GET", u"/api/v1/elsewhere"_s, Reply::json(200, QByteArray("[]")));
        QCOMPARE(ask(u"projects"_s), expected);
        QCOMPARE(m_runner->requestCount(), 1);
    }

    void silentRunner()
    {
        setKey("key");
        m_model->setRunnerTimeoutMs(200);
        m_runner->enqueue(Reply::hold());
        QCOMPARE(ask(u"runs"_s), std::nullopt);
        // Nobody listening at all.
        m_model->setRunnerBase(QUrl(u"http://127.0.0.1:1"_s));
        QCOMPARE(ask(u"runs"_s), std::nullopt);
    }

    void threeInFlight()
    {
        setKey("key");
        // Each reply waits: were the requests sent one after the other, the last would come
        // 600 ms after the first.
        for (const QString& path :
            { u"/api/v1/timings"_s, u"/api/v1/projects"_s, u"/api/v1/runs"_s })
            m_runner->always("GET", path, Reply::text(200, path).delayed(300));
        TaskOutcome<std::optional<QByteArray>> timings, projects, runs;
        bool doneT = false, doneP = false, doneR = false;
        QCoro::Task<> a = Tasks::capture(m_model->ruddo(u"timings"_s, {}), timings, doneT);
        QCoro::Task<> b = Tasks::capture(m_model->ruddo(u"projects"_s, {}), projects, doneP);
        QCoro::Task<> c = Tasks::capture(m_model->ruddo(u"runs"_s, {}), runs, doneR);
        QVERIFY(QTest::qWaitFor([&] { return doneT && doneP && doneR; }, 5000));
        QCOMPARE(*timings.value, std::optional<QByteArray>("/api/v1/timings"));
        QCOMPARE(*projects.value, std::optional<QByteArray>("/api/v1/projects"));
        QCOMPARE(*runs.value, std::optional<QByteArray>("/api/v1/runs"));
        QCOMPARE(m_runner->requestCount(), 3);
        const QList<HttpServer::Request>& sent = m_runner->requests();
        QVERIFY(sent.last().receivedMs - sent.first().receivedMs < 300);
    }
};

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

TAVIO_TEST(RunnerRequestTest)
TAVIO_TEST(CalendarEventsTest)

#include "SummaryModelsTest.moc"
