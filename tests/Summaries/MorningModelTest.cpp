#include "Tavio/Summaries/MorningModel.h"

#include "../Assistant/AssistantRig.h"
#include "Family/OdrinTasks.h"
#include "Runner/RunnerClient.h"
#include "Summaries/Morning.h"

#include "Hub/HubPaths.h"
#include "support/FakeCalendarSource.h"
#include "support/HttpServer.h"
#include "support/TaskOutcome.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using Reply = HttpServer::Reply;

namespace {

const QString conversationsPath = u"/"_s + HubPaths::api(HubPaths::conversations());
const QString ticketsPath = u"/"_s + HubPaths::api(HubPaths::tickets());
const QString homePath = u"/"_s + HubPaths::api(HubPaths::work(u"home"_s));

QByteArray hubFixture(const QString& name)
{
    return TestFiles::contents(QStringLiteral(HUB_FIXTURES "/") + name);
}

QDateTime at(int day, int hour)
{
    return QDateTime(QDate(2025, 6, day), QTime(hour, 0), QTimeZone::utc());
}

// The runner's key file, in the test case's home.
QString runnerKeyPath;

// The morning model over an assistant of doubles, a runner and a hub on 127.0.0.1, in UTC.
struct MorningRig {
    AssistantRig base;
    HttpServer runner;
    HttpServer hubServer;
    FakeCalendarSource calendar;
    RunnerClient runnerClient { runner.baseUrl(), runnerKeyPath, 2000 };
    std::unique_ptr<MorningModel> model;

    explicit MorningRig(const QDateTime& now)
    {
        base.clock.set(now);
        base.defaults.set(MorningSchedule::onKey, true);
        base.make();
        model = std::make_unique<MorningModel>(MorningModel::Services {
            base.clock, base.defaults, base.hub, calendar, runnerClient, Calendar {} });
    }

    void connectHub()
    {
        base.hubAt.point(hubServer.baseUrl(), u"tok"_s);
        hubServer.always(
            "GET", conversationsPath, Reply::json(200, hubFixture(u"conversations.json"_s)));
        hubServer.always("GET", ticketsPath, Reply::json(200, hubFixture(u"tickets.json"_s)));
        hubServer.always("GET", homePath, Reply::json(200, hubFixture(u"home.json"_s)));
    }

    std::optional<double> last() const { return base.defaults.number(MorningSchedule::lastKey); }

    // Waits for the running build to publish.
    bool settled()
    {
        return QTest::qWaitFor([this] { return !model->loading(); }, 5000);
    }

    std::optional<QString> glanceTitle() const
    {
        const std::optional<TavioNotification>& glance = base.assistant->notices().glance();
        if (!glance)
            return std::nullopt;
        return glance->title;
    }
};

DayEvent timed(const QString& title, const QDateTime& start)
{
    return DayEvent { title, start, start.addSecs(3600), false };
}

} // namespace

class MorningModelTest : public QObject {
    Q_OBJECT

private:
    // The home of the runner's key file, for the whole test case.
    std::unique_ptr<TempEnv> m_env;

    void setKey() { QVERIFY(m_env->writeFile(runnerKeyPath, "key-1")); }

private Q_SLOTS:
    void initTestCase()
    {
        m_env = std::make_unique<TempEnv>();
        runnerKeyPath = RunnerClient::defaultKeyPath();
        QVERIFY(runnerKeyPath.startsWith(m_env->home()));
    }

    void cleanupTestCase() { m_env.reset(); }

    void init() { QFile::remove(runnerKeyPath); }

    void checksOnceInTheMorningWindow()
    {
        MorningRig rig(at(3, 8));
        QSignalSpy published(rig.model.get(), &MorningModel::summaryChanged);
        rig.model->check(*rig.base.assistant);
        QCOMPARE(rig.last(), double(at(3, 8).toSecsSinceEpoch()));
        QVERIFY(rig.settled());
        QCOMPARE(published.size(), 1);
        QVERIFY(rig.model->summary());
        QCOMPARE(rig.model->summary()->day, at(3, 8));
        QVERIFY(rig.model->summary()->isEmpty());
        // An empty summary is still handed over.
        QCOMPARE(rig.glanceTitle(), u"Résumé du matin"_s);

        // A second check that morning does nothing.
        rig.base.clock.set(at(3, 9));
        rig.model->check(*rig.base.assistant);
        QVERIFY(!rig.model->loading());
        QCOMPARE(published.size(), 1);
        QCOMPARE(rig.last(), double(at(3, 8).toSecsSinceEpoch()));

        // The next day's first check is after noon: not due, not marked.
        rig.base.clock.set(at(4, 13));
        rig.model->check(*rig.base.assistant);
        QVERIFY(!rig.model->loading());
        QCOMPARE(rig.last(), double(at(3, 8).toSecsSinceEpoch()));

        // Switched off: never due.
        rig.base.defaults.set(MorningSchedule::onKey, false);
        rig.base.clock.set(at(5, 8));
        rig.model->check(*rig.base.assistant);
        QCOMPARE(rig.last(), double(at(3, 8).toSecsSinceEpoch()));
    }

    void checkDuringABuildDoesNothing()
    {
        setKey();
        MorningRig rig(at(3, 8));
        rig.runner.enqueue(
            "GET", u"/api/v1/runs"_s, Reply::json(200, QByteArray("{}")).delayed(300));
        rig.model->check(*rig.base.assistant);
        QVERIFY(rig.runner.waitForRequests(1));
        QVERIFY(rig.model->loading());
        // The stored mark is removed: only the running build keeps the check from starting.
        rig.base.defaults.remove(MorningSchedule::lastKey);
        rig.model->check(*rig.base.assistant);
        QVERIFY(!rig.last());
        QVERIFY(rig.settled());
        QCOMPARE(rig.runner.requestCount(), 1);
        QVERIFY(rig.model->summary()->notes.isEmpty());
    }

    void showWithoutGlanceLeavesTheMark()
    {
        // "Voir maintenant" late in the evening covers the night since 20:00 the day before.
        setKey();
        MorningRig rig(at(3, 23));
        rig.runner.always("GET", u"/api/v1/runs"_s, Reply::json(200, QByteArray(R"({"runs":[
                    {"status":"success","started_at":"2025-06-02T19:59:00Z"},
                    {"status":"success","started_at":"2025-06-02T20:00:00Z"},
                    {"status":"failed","started_at":"2025-06-03T22:59:59Z"},
                    {"status":"failure","started_at":"2025-06-03T23:00:00Z"}]})")));
        QVERIFY(Tasks::run(rig.model->show(*rig.base.assistant, false)).value);
        QVERIFY(!rig.last());
        QVERIFY(!rig.base.assistant->notices().glance());
        QVERIFY(rig.model->summary());
        QCOMPARE(rig.model->summary()->runsOK, 1);
        QCOMPARE(rig.model->summary()->runsFailed, 1);
        const HttpServer::Request asked = rig.runner.lastRequest();
        QCOMPARE(asked.queryValue(u"since"_s), u"2025-06-02T00:00:00Z"_s);
        QCOMPARE(asked.queryValue(u"limit"_s), u"100"_s);
        QCOMPARE(asked.header("Authorization"), QByteArray("Bearer key-1"));

        // The card's close button.
        rig.model->close();
        QVERIFY(!rig.model->summary());
    }

    void sourcesFailOneByOne_data()
    {
        QTest::addColumn<bool>("key");
        QTest::addColumn<int>("runnerStatus");
        QTest::addColumn<int>("conversationsStatus");
        QTest::addColumn<int>("ticketsStatus");
        QTest::addColumn<QStringList>("notes");
        QTest::addColumn<std::optional<qint64>>("unread");
        QTest::addColumn<QStringList>("late");

        const QStringList late { u"T-3 · Messagerie"_s };
        const QString runner = MorningModel::runnerNote;
        const QString hub = MorningModel::hubNote;
        QTest::newRow("all answer")
            << true << 200 << 200 << 200 << QStringList() << std::optional<qint64>(2) << late;
        QTest::newRow("no key file: no request, no note")
            << false << 500 << 200 << 200 << QStringList() << std::optional<qint64>(2) << late;
        QTest::newRow("runner fails") << true << 500 << 200 << 200 << QStringList { runner }
                                      << std::optional<qint64>(2) << late;
        QTest::newRow("conversations fail alone")
            << true << 200 << 500 << 200 << QStringList() << std::optional<qint64>() << late;
        QTest::newRow("tickets fail alone") << true << 200 << 200 << 500 << QStringList()
                                            << std::optional<qint64>(2) << QStringList();
        QTest::newRow("both hub reads fail, after the runner's note")
            << true << 500 << 500 << 500 << QStringList { runner, hub } << std::optional<qint64>()
            << QStringList();
    }

    void sourcesFailOneByOne()
    {
        QFETCH(bool, key);
        QFETCH(int, runnerStatus);
        QFETCH(int, conversationsStatus);
        QFETCH(int, ticketsStatus);
        QFETCH(QStringList, notes);
        QFETCH(std::optional<qint64>, unread);
        QFETCH(QStringList, late);

        if (key)
            setKey();
        MorningRig rig(at(3, 8));
        rig.connectHub();
        rig.runner.always("GET", u"/api/v1/runs"_s,
            Reply::json(runnerStatus,
                QByteArray(
                    R"({"runs":[{"status":"success","started_at":"2025-06-03T01:00:00Z"}]})")));
        if (conversationsStatus != 200)
            rig.hubServer.always("GET", conversationsPath, Reply::json(conversationsStatus, "{}"));
        if (ticketsStatus != 200)
            rig.hubServer.always("GET", ticketsPath, Reply::json(ticketsStatus, "{}"));
        rig.calendar.setAccess(CalendarSource::Access::denied);

        QVERIFY(Tasks::run(rig.model->show(*rig.base.assistant, true)).value);
        const Morning& summary = *rig.model->summary();
        QCOMPARE(summary.notes, notes);
        QCOMPARE(summary.unread, unread);
        QCOMPARE(summary.lateTickets, late);
        QCOMPARE(summary.runsOK, key && runnerStatus == 200 ? 1 : 0);
        QCOMPARE(rig.runner.requestCount(), key ? 1 : 0);
        QCOMPARE(rig.glanceTitle(), u"Résumé du matin"_s);
    }

    void agendaFromTheCalendarOrTheHub()
    {
        for (const bool fullAccess : { true, false }) {
            MorningRig rig(at(3, 8));
            rig.connectHub();
            rig.calendar.setAccess(
                fullAccess ? CalendarSource::Access::fullAccess : CalendarSource::Access::denied);
            CalendarSource::Event canceled { u"Annulé"_s, at(3, 11), at(3, 12) };
            canceled.status = CalendarSource::Status::canceled;
            CalendarSource::Event free { u"Libre"_s, at(3, 12), at(3, 13) };
            free.availability = CalendarSource::Availability::free;
            CalendarSource::Event tentative { u"Peut-être"_s, at(3, 14), at(3, 15) };
            tentative.status = CalendarSource::Status::tentative;
            rig.calendar.setEvents({ CalendarSource::Event { u"Dentiste"_s, at(3, 16), at(3, 17) },
                canceled, free, tentative });

            QVERIFY(Tasks::run(rig.model->show(*rig.base.assistant, false)).value);
            QList<DayEvent> expected;
            if (fullAccess)
                expected = { timed(u"Peut-être"_s, at(3, 14)), timed(u"Dentiste"_s, at(3, 16)) };
            else // 9:00 in Paris.
                expected = { timed(u"Point client"_s, at(3, 7)) };
            QCOMPARE(rig.model->summary()->agenda, expected);
            QCOMPARE(rig.calendar.asked.size(), fullAccess ? 1 : 0);
        }
    }

    void inboxExportAndServers()
    {
        MorningRig rig(at(3, 8));
        OdrinTasks exported;
        exported.date = u"2025-06-03"_s;
        exported.tasks = { OdrinTasks::Item {
            u"Relire"_s, u"aujourd'hui"_s, false, u"Coffre"_s, u"Note"_s, u"odrin://relire"_s } };
        QVERIFY(rig.base.env.writeFile(
            OdrinTasks::fileURL(), QJsonDocument(exported.toJson().toQt().toObject()).toJson()));

        QVERIFY(Tasks::run(rig.model->show(*rig.base.assistant, false)).value);
        QCOMPARE(rig.model->summary()->odrin, exported.tasks);
        QVERIFY(!rig.model->summary()->servers);

        // Yesterday's export gives no tasks.
        exported.date = u"2025-06-02"_s;
        QVERIFY(rig.base.env.writeFile(
            OdrinTasks::fileURL(), QJsonDocument(exported.toJson().toQt().toObject()).toJson()));
        QVERIFY(Tasks::run(rig.model->show(*rig.base.assistant, false)).value);
        QVERIFY(rig.model->summary()->odrin.isEmpty());
    }
};

TAVIO_TEST(MorningModelTest)

#include "MorningModelTest.moc"
