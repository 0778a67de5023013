/*
 * Runs the day-end model through whole builds: when a clock tick starts one, which sources it
 * asks, what it shows when they fail, and how the result gets into the daily note. A rig joins the
 * model to a settable clock, local HTTP servers, a fake calendar and a beep counter. A test
 * prepares settings, files and replies, then calls tick(), show() or noteInOdrin() and reads the
 * model, the stored settings or the disk. The runner's key file is shared by the whole class and
 * removed before each test, so a test that wants the runner asked must write it first. The last
 * class checks that the assistant's own calls reach the morning, money and day-end models.
 */
#include "Tavio/Summaries/DayEndModel.h"
#include "Tavio/Summaries/Summaries.h"

#include "../Assistant/AssistantRig.h"
#include "Base/TavioHome.h"
#include "Family/MoneyAnswers.h"
#include "Family/OdrinSeen.h"
#include "Family/OdrinTasks.h"
#include "Runner/RunnerClient.h"
#include "Summaries/DayEndSchedule.h"
#include "Summaries/Morning.h"
#include "Time/SessionStore.h"

#include "Hub/HubPaths.h"
#include "support/FakeCalendarSource.h"
#include "support/HttpServer.h"
#include "support/TaskOutcome.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using Reply = HttpServer::Reply;

namespace {

// The test servers are given full paths, with the leading slash that HubPaths leaves out.
const QString ticketsPath = u"/"_s + HubPaths::api(HubPaths::tickets());
const QString homePath = u"/"_s + HubPaths::api(HubPaths::work(u"home"_s));

QByteArray hubFixture(const QString& name)
{
    return TestFiles::contents(QStringLiteral(HUB_FIXTURES "/") + name);
}

// June 2025, in UTC (the test runs in UTC).
QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2025, 6, day), QTime(hour, minute), QTimeZone::utc());
}

// A task whose note is named after it unless given.
OdrinTasks::Item task(
    const QString& text, const QString& vault = u"Coffre"_s, const QString& note = QString())
{
    // A task given only a text points at a note of that name, so "Cochée" means Cochée.md in the
    // vault Coffre. The remaining fields are fixed, which lets tests compare whole items.
    return OdrinTasks::Item { text, u"aujourd'hui"_s, false, vault, note.isEmpty() ? text : note,
        u"odrin://x"_s };
}

// The runner's key file, in the test case's home.
QString runnerKeyPath;

// The day-end model over an assistant of doubles, a runner and a hub on 127.0.0.1, in UTC.
struct DayEndRig {
    // Members are built in the order they are declared, and the model depends on those above it.
    AssistantRig base;
    HttpServer runner;
    HttpServer hubServer;
    FakeCalendarSource calendar;
    // Has to follow runner, whose baseUrl() it takes. runnerKeyPath must be filled by then too,
    // which initTestCase() does before any rig exists.
    RunnerClient runnerClient { runner.baseUrl(), runnerKeyPath, 2000 };
    int beeps = 0;
    // Declared last so that it is destroyed first, while the clock, servers and clients it was
    // built from still exist.
    std::unique_ptr<DayEndModel> model;

    // The clock and the setting that turns the day's end on are in place before make() and before
    // the model is created. A rig starts with no marked day and no key of its own.
    explicit DayEndRig(const QDateTime& now)
    {
        base.clock.set(now);
        base.defaults.set(DayEndSchedule::onKey, true);
        base.make();
        // The beep hook keeps a pointer to this rig, so the rig has to stay where it was built.
        model = std::make_unique<DayEndModel>(DayEndModel::Services { base.clock, base.defaults,
            base.hub, runnerClient, calendar, base.workspace, [this] { ++beeps; }, Calendar {} });
    }

    // Points the assistant's hub at the local server and makes it answer from fixtures. A test
    // that wants a failing hub registers its own replies after this call, for the same paths.
    void connectHub()
    {
        base.hubAt.point(hubServer.baseUrl(), u"tok"_s);
        hubServer.always("GET", ticketsPath, Reply::json(200, hubFixture(u"tickets.json"_s)));
        hubServer.always("GET", homePath, Reply::json(200, hubFixture(u"home.json"_s)));
    }

    // Without this the workspace knows no notes app, and noteInOdrin() only beeps.
    void installNotesApp() { base.workspace.install(u"fr.vun.odrin"_s, u"fr.vun.odrin.desktop"_s); }

    // The moment the day was last marked, in seconds since the epoch, or nothing if no tick has
    // marked one yet.
    std::optional<double> last() const { return base.defaults.number(DayEndSchedule::lastKey); }

    // Runs the event loop until the build ends, for at most five seconds. False means it was still
    // loading. True also comes at once when no build was started, so tests check loading() or the
    // published summary as well.
    bool settled()
    {
        return QTest::qWaitFor([this] { return !model->loading(); }, 5000);
    }

    // Runs show() to its end and hands back the model's summary. The reference leads into the
    // model, so it is to be read before the next build, publish() or close(). It stops with qFatal
    // because QVERIFY returns without a value and cannot be used in a function that returns one.
    const DayEnd& build()
    {
        if (!Tasks::run(model->show(*base.assistant, false)).value)
            qFatal("show() threw");
        return *model->summary();
    }

    // A build started by a tick leaves a glance and one asked for through show() here does not, so
    // this tells the two apart.
    std::optional<QString> glanceTitle() const
    {
        const std::optional<TavioNotification>& glance = base.assistant->notices().glance();
        return glance ? std::optional(glance->title) : std::nullopt;
    }

    // Replaces the export the model reads. Leaving done out writes an export without a done list,
    // which makes the model work out the done tasks from the list it saw earlier; a given list is
    // used as it is.
    bool writeExport(const QString& date, const QList<OdrinTasks::Item>& tasks,
        std::optional<QList<OdrinTasks::Done>> done = std::nullopt) const
    {
        OdrinTasks exported;
        exported.date = date;
        exported.tasks = tasks;
        exported.done = std::move(done);
        return base.env.writeFile(
            OdrinTasks::fileURL(), QJsonDocument(exported.toJson().toQt().toObject()).toJson());
    }

    // The export's folder, where the tasks' vaults lie.
    QString exportFolder() const { return QFileInfo(OdrinTasks::fileURL()).absolutePath(); }

    // Spelled out here rather than asked of the model, so a test fails if the model writes
    // anywhere else.
    QString sandbox() const { return TavioHome::documents() + u"/Odrin/Bac à sable"_s; }
    QString notePath(const QString& day) const
    {
        return sandbox() + u"/Journal/"_s + day + u".md"_s;
    }
};

QByteArray timingsReply()
{
    // Two hours on the runner's project today, and one hour yesterday, which is this week's.
    return R"({"timings":[
        {"started_at":"2025-06-02T09:00:00Z","project_id":"p1","kind":"human","ms":7200000},
        {"started_at":"2025-06-01T09:00:00Z","project_id":"p1","kind":"human","ms":3600000}]})";
}

} // namespace

// Each slot builds its own rig, so clocks, settings and servers start afresh. Only m_env and
// runnerKeyPath live on from one slot to the next.
class DayEndModelTest : public QObject {
    Q_OBJECT

private:
    // The home of the runner's key file, for the whole test case.
    std::unique_ptr<TempEnv> m_env;

    // The presence of this file decides whether the runner is asked at all: three requests per
    // build with it, none without.
    void setKey() { QVERIFY(m_env->writeFile(runnerKeyPath, "key-1")); }

private Q_SLOTS:
    // The temporary home must exist before the default path is worked out, or the path would lie
    // in the user's real home. The last check guards init(), which deletes that file: if it fails,
    // QTest runs none of the tests.
    void initTestCase()
    {
        m_env = std::make_unique<TempEnv>();
        runnerKeyPath = RunnerClient::defaultKeyPath();
        QVERIFY(runnerKeyPath.startsWith(m_env->home()));
    }

    void cleanupTestCase() { m_env.reset(); }

    // QTest calls this before each test and each data row, so a key written by one case cannot
    // switch the runner on for the next.
    void init() { QFile::remove(runnerKeyPath); }

    // Follows the clock over two evenings with the default due time of 18:00. The stored mark is
    // what keeps a day from being built twice.
    void tickTimeline()
    {
        DayEndRig rig(at(2, 17, 59));
        // Yesterday evening is already marked, so at 17:59 nothing is due. Without a mark, the
        // first tick could find an earlier day's end still open.
        rig.base.defaults.set(DayEndSchedule::lastKey, double(at(1, 18).toSecsSinceEpoch()));
        QSignalSpy published(rig.model.get(), &DayEndModel::summaryChanged);

        rig.model->tick(*rig.base.assistant);
        QVERIFY(!rig.model->loading());
        QCOMPARE(rig.last(), double(at(1, 18).toSecsSinceEpoch()));

        rig.base.clock.set(at(2, 18));
        rig.model->tick(*rig.base.assistant);
        // Read before waiting for the build: the day is marked as the tick starts it, not when it
        // is done. A tick during or after the build therefore finds the day taken.
        QCOMPARE(rig.last(), double(at(2, 18).toSecsSinceEpoch()));
        QVERIFY(rig.settled());
        QCOMPARE(published.size(), 1);
        QCOMPARE(rig.model->summary()->day, at(2, 18));
        QCOMPARE(rig.glanceTitle(), u"Fin de journée"_s);

        // The next due time is 18:00 on the 3rd, so one minute later, late that evening and 17:59
        // the next day all start nothing and leave the mark unchanged.
        for (const QDateTime& later : { at(2, 18, 1), at(2, 23, 59), at(3, 17, 59) }) {
            rig.base.clock.set(later);
            rig.model->tick(*rig.base.assistant);
            QVERIFY(!rig.model->loading());
            QCOMPARE(rig.last(), double(at(2, 18).toSecsSinceEpoch()));
        }
        // A tick that comes late still builds, and the mark takes the real time, 18:05, not the
        // due time.
        rig.base.clock.set(at(3, 18, 5));
        rig.model->tick(*rig.base.assistant);
        QCOMPARE(rig.last(), double(at(3, 18, 5).toSecsSinceEpoch()));
        QVERIFY(rig.settled());
        QCOMPARE(published.size(), 2);

        // Closing the card keeps the day marked.
        rig.model->close();
        QVERIFY(!rig.model->summary());
        rig.model->tick(*rig.base.assistant);
        QVERIFY(!rig.model->loading());
        QVERIFY(!rig.model->summary());
    }

    // A tick that meets a build already running must leave the day unmarked. Were it marked, the
    // evening's glance would never be shown, because the running build was only asked for by hand.
    void tickDuringASettingsBuildIsSkippedUnmarked()
    {
        setKey();
        DayEndRig rig(at(2, 17, 59));
        // The delay keeps the build in flight while the clock moves to 18:00. The key is needed
        // for this, since without it the runner is not asked and nothing would wait.
        for (const QString& path :
            { u"/api/v1/timings"_s, u"/api/v1/projects"_s, u"/api/v1/runs"_s })
            rig.runner.always("GET", path, Reply::json(200, QByteArray("{}")).delayed(300));
        // "Voir maintenant" just before the due minute.
        QCoro::Task<> asked = rig.model->show(*rig.base.assistant, false);
        QVERIFY(rig.model->loading());
        rig.base.clock.set(at(2, 18));
        rig.model->tick(*rig.base.assistant);
        QVERIFY(!rig.last());
        QVERIFY(rig.settled());
        QVERIFY(!rig.glanceTitle());
        // Only the three requests of the first build: the skipped tick sent none. After the second
        // build the count is six.
        QCOMPARE(rig.runner.requestCount(), 3);

        // The first tick after it marks the day and builds.
        rig.model->tick(*rig.base.assistant);
        QCOMPARE(rig.last(), double(at(2, 18).toSecsSinceEpoch()));
        QVERIFY(rig.settled());
        QCOMPARE(rig.runner.requestCount(), 6);
        QCOMPARE(rig.glanceTitle(), u"Fin de journée"_s);
    }

    // Each reply waits 300 ms, so the elapsed time shows whether the requests overlap. It also
    // fixes what is asked, with which key, and how the replies become project times and run
    // counts.
    void threeRunnerRequestsInFlight()
    {
        setKey();
        DayEndRig rig(at(2, 18));
        rig.runner.always(
            "GET", u"/api/v1/timings"_s, Reply::json(200, timingsReply()).delayed(300));
        rig.runner.always("GET", u"/api/v1/projects"_s,
            Reply::json(200, QByteArray(R"({"projects":[{"id":"p1","name":"Site"}]})"))
                .delayed(300));
        // One success and one timeout started today; the timeout counts as failed. The third run
        // started a second before midnight and is left out even though the server returned it, so
        // the model filters by day itself.
        rig.runner.always("GET", u"/api/v1/runs"_s,
            Reply::json(200, QByteArray(R"({"runs":[
                {"status":"success","started_at":"2025-06-02T08:00:00Z"},
                {"status":"timeout","started_at":"2025-06-02T09:00:00Z"},
                {"status":"success","started_at":"2025-06-01T23:59:59Z"}]})"))
                .delayed(300));
        QElapsedTimer timer;
        timer.start();
        const DayEnd& summary = rig.build();
        // One after the other, they would take 900 ms.
        QVERIFY(timer.elapsed() < 850);
        QCOMPARE(rig.runner.requestCount(), 3);
        // Requests in flight together may arrive in any order, so the targets are sorted before
        // being compared. "since" is the start of today in UTC.
        QStringList targets;
        for (const HttpServer::Request& request : rig.runner.requests())
            targets.append(QString::fromUtf8(request.target));
        targets.sort();
        QCOMPARE(targets,
            (QStringList { u"/api/v1/projects"_s,
                u"/api/v1/runs?limit=100&since=2025-06-02T00:00:00Z"_s,
                u"/api/v1/timings?limit=1000"_s }));
        QCOMPARE(rig.runner.lastRequest().header("Authorization"), QByteArray("Bearer key-1"));

        // 7200000 ms become 7200 s, and the project id p1 is shown by the name from the projects
        // reply. The timing of 1 June, a Sunday, is in neither total: today's and the week's are
        // both 7200 and not 10800.
        QCOMPARE(summary.projects, (QList<DayEnd::ProjectTime> { { u"Site"_s, 7200 } }));
        // Monday: the week began this morning.
        QCOMPARE(summary.week, (QList<DayEnd::ProjectTime> { { u"Site"_s, 7200 } }));
        QCOMPARE(summary.runsOK, 1);
        QCOMPARE(summary.runsFailed, 1);
        QVERIFY(summary.notes.isEmpty());
    }

    // key and hub say whether a source is set up at all; the status columns matter only when it
    // is. A source that is not set up adds no note, while one that fails adds its own and leaves
    // the others untouched.
    void sources_data()
    {
        QTest::addColumn<bool>("key");
        QTest::addColumn<int>("runnerStatus");
        QTest::addColumn<bool>("hub");
        QTest::addColumn<int>("hubStatus");
        QTest::addColumn<bool>("fullAccess");
        QTest::addColumn<QStringList>("notes");
        QTest::addColumn<QStringList>("closed");
        QTest::addColumn<QStringList>("tomorrow");
        QTest::addColumn<double>("localSeconds");

        const QString runner = DayEndModel::runnerNote;
        const QString hub = DayEndModel::hubNote;
        const QStringList closed { u"T-2 · Wifi"_s };
        const QStringList fromCalendar { u"Dentiste"_s };
        const QStringList fromHub { u"Point client"_s };
        // The session already sent to the runner counts only when the runner did not answer.
        QTest::newRow("no key file: nothing asked, no note")
            << false << 200 << false << 200 << true << QStringList() << QStringList()
            << fromCalendar << 3600.0;
        // The runner answers with no timings, and the total is zero: it is taken as the full
        // record of sent sessions, and counting the local copy too would count that hour twice.
        QTest::newRow("runner answering") << true << 200 << false << 200 << true << QStringList()
                                          << QStringList() << fromCalendar << 0.0;
        QTest::newRow("runner down: this computer's hours alone")
            << true << 500 << false << 200 << true << QStringList { runner } << QStringList()
            << fromCalendar << 3600.0;
        QTest::newRow("hub answering, calendar access")
            << false << 200 << true << 200 << true << QStringList() << closed << fromCalendar
            << 3600.0;
        // The hub's events stand in only when the calendar may not be read. With access, the
        // calendar alone is used even if the hub answers.
        QTest::newRow("hub answering, no calendar access: the hub's events")
            << false << 200 << true << 200 << false << QStringList() << closed << fromHub << 3600.0;
        QTest::newRow("runner down and hub failing, calendar access")
            << true << 500 << true << 500 << true << QStringList { runner, hub } << QStringList()
            << fromCalendar << 3600.0;
        // With neither source of events, tomorrow is empty and the build still completes. The
        // notes come in a fixed order, the runner's before the hub's.
        QTest::newRow("runner down and hub failing, no calendar access")
            << true << 500 << true << 500 << false << QStringList { runner, hub } << QStringList()
            << QStringList() << 3600.0;
    }

    void sources()
    {
        QFETCH(bool, key);
        QFETCH(int, runnerStatus);
        QFETCH(bool, hub);
        QFETCH(int, hubStatus);
        QFETCH(bool, fullAccess);
        QFETCH(QStringList, notes);
        QFETCH(QStringList, closed);
        QFETCH(QStringList, tomorrow);
        QFETCH(double, localSeconds);

        if (key)
            setKey();
        DayEndRig rig(at(2, 18));
        // One segment from 08:00 to 09:00 gives the 3600 seconds expected in localSeconds. It is
        // flagged as sent, so whether it counts depends on the runner's answer.
        Session sent(at(2, 8), u"Maquette"_s, std::nullopt, u"Local"_s);
        sent.segments.append(
            Segment { u"Éditeur"_s, std::nullopt, std::nullopt, at(2, 8), at(2, 9) });
        sent.sentToRuddo = true;
        SessionStore::standard().append(sent);

        rig.runner.always(
            "GET", u"/api/v1/timings"_s, Reply::json(runnerStatus, "{\"timings\":[]}"));
        rig.runner.always("GET", u"/api/v1/projects"_s, Reply::json(runnerStatus, "{}"));
        rig.runner.always("GET", u"/api/v1/runs"_s, Reply::json(runnerStatus, "{}"));
        if (hub)
            rig.connectHub();
        // Comes after connectHub() because the failing replies have to take the place of the 200
        // ones it set for the same paths.
        if (hubStatus != 200) {
            rig.hubServer.always("GET", ticketsPath, Reply::json(hubStatus, "{}"));
            rig.hubServer.always("GET", homePath, Reply::json(hubStatus, "{}"));
        }
        rig.calendar.setAccess(
            fullAccess ? CalendarSource::Access::fullAccess : CalendarSource::Access::denied);
        // Tomorrow's, and one of today that is left out.
        rig.calendar.setEvents({ CalendarSource::Event { u"Dentiste"_s, at(3, 16), at(3, 17) },
            CalendarSource::Event { u"Hier"_s, at(2, 8), at(2, 9) } });

        const DayEnd& summary = rig.build();
        QCOMPARE(summary.notes, notes);
        QCOMPARE(summary.ticketsClosed, closed);
        QStringList titles;
        for (const DayEvent& event : summary.tomorrow)
            titles.append(event.title.value_or(QString()));
        QCOMPARE(titles, tomorrow);
        QCOMPARE(summary.totalSeconds(), localSeconds);
        // Without a key file the runner gets no request, and with one it gets three, even when it
        // answers with an error: nothing is tried again.
        QCOMPARE(rig.runner.requestCount(), key ? 3 : 0);
        if (fullAccess) {
            // The calendar is asked once, from midnight at the start of tomorrow. Today's event is
            // still offered by the fake, and the check on titles shows that it is dropped.
            QCOMPARE(rig.calendar.asked.size(), 1);
            QCOMPARE(rig.calendar.asked.first().first, at(3, 0));
        }
    }

    void releasesOfTheDay()
    {
        DayEndRig rig(at(2, 18));
        // inbox is a copy: it is filled here and handed back with setInbox(), since the build
        // reads releases from the assistant's inbox. The second item differs in id, title and
        // date, and is left out for its date.
        Inbox inbox = rig.base.assistant->notices().inbox();
        TavioNotification release = note(u"r1"_s, Level::dot, u"v2.1 en ligne"_s);
        release.tags = QStringList { u"ev:release.published"_s };
        release.date = at(2, 11);
        TavioNotification old = release;
        old.id = u"r0"_s;
        old.title = u"v2.0 en ligne"_s;
        old.date = at(1, 11);
        inbox.items = { release, old };
        rig.base.assistant->notices().setInbox(inbox);
        QCOMPARE(rig.build().releases, QStringList { u"v2.1 en ligne"_s });
    }

    // A task is done when it was seen earlier in the day, has gone from the export, and its note
    // either has it ticked or no longer exists. The steps build on one another, since each export
    // is compared with the list stored before it.
    void tickedTasks()
    {
        DayEndRig rig(at(2, 10));
        const QString folder = rig.exportFolder();
        const QString outside = m_env->path(u"ailleurs"_s);
        // Ticked for every task that would reach it.
        QVERIFY(m_env->writeFile(outside + u"/Secret.md"_s,
            "- [x] Par le lien\n- [x] Par le dossier lié\n- [x] Par les points\n"
            "- [x] Par la racine\n- [x] Par la note\n"));
        QVERIFY(rig.base.env.writeFile(folder + u"/Coffre/Cochée.md"_s, "# Jour\n- [x] Cochée\n"));
        QVERIFY(rig.base.env.writeFile(folder + u"/Coffre/Ouverte.md"_s, "- [ ] Ouverte\n"));
        // A "*" bullet and a capital X count as a ticked box too, and a note may lie in a folder
        // within its vault.
        QVERIFY(
            rig.base.env.writeFile(folder + u"/Coffre/Sous/Note.md"_s, "* [X] Dans un dossier\n"));
        QVERIFY(QFile::link(outside + u"/Secret.md"_s, folder + u"/Coffre/Lien.md"_s));
        QVERIFY(QFile::link(outside, folder + u"/Dehors"_s));
        // The link leads to a file that does not exist. A missing note normally counts as done, so
        // this shows that the check on where the link leads comes before that rule.
        QVERIFY(QFile::link(outside + u"/Absente.md"_s, folder + u"/Coffre/Cassé.md"_s));
        const QList<OdrinTasks::Item> morning {
            task(u"Cochée"_s),
            task(u"Ouverte"_s),
            task(u"Note disparue"_s),
            task(u"Dans un dossier"_s, u"Coffre"_s, u"Sous/Note"_s),
            // Each of these would read a note outside the export's folder.
            task(u"Par le lien"_s, u"Coffre"_s, u"Lien"_s),
            task(u"Par le dossier lié"_s, u"Dehors"_s, u"Secret"_s),
            task(u"Par les points"_s, u".."_s, u"ailleurs/Secret"_s),
            task(u"Par la racine"_s, outside, u"Secret"_s),
            task(u"Par la note"_s, u"Coffre"_s, u"../../ailleurs/Secret"_s),
            // Unreadable, but outside: dropped, not counted done.
            task(u"Par un lien cassé"_s, u"Coffre"_s, u"Cassé"_s),
            task(u"Toujours là"_s),
        };
        QVERIFY(rig.writeExport(u"2025-06-02"_s, morning));
        // At 10:00 no build is due, but the tick still stores the export's tasks. The list is kept
        // whole and in order, including tasks whose notes lie outside; those are dropped only when
        // done tasks are worked out.
        rig.model->tick(*rig.base.assistant);
        QCOMPARE(OdrinSeen::read(rig.base.defaults).tasks, morning);

        // At 17:00 only one task is still listed.
        rig.base.clock.set(at(2, 17));
        // Ten of the eleven tasks are gone and three count as done. "Ouverte" is out because its
        // box is still open, and six are out because their path or link leaves the export's
        // folder.
        QVERIFY(rig.writeExport(u"2025-06-02"_s, { task(u"Toujours là"_s) }));
        QCOMPARE(rig.build().odrinDone,
            (QStringList { u"Cochée"_s, u"Note disparue"_s, u"Dans un dossier"_s }));

        // An export with its own done list is taken at its word.
        QVERIFY(rig.writeExport(u"2025-06-02"_s, {},
            QList<OdrinTasks::Done> { { u"Faite"_s, u"16:00"_s, u"Coffre"_s, u"N"_s, u""_s } }));
        QCOMPARE(rig.build().odrinDone, QStringList { u"Faite"_s });

        // An export of another day: nothing done, and the seen list is left as it is.
        QVERIFY(rig.writeExport(u"2025-06-01"_s, {},
            QList<OdrinTasks::Done> { { u"Hier"_s, u"16:00"_s, u"Coffre"_s, u"N"_s, u""_s } }));
        QVERIFY(rig.build().odrinDone.isEmpty());
        QVERIFY(rig.writeExport(u"2025-06-01"_s, {}));
        QVERIFY(rig.build().odrinDone.isEmpty());
        QCOMPARE(OdrinSeen::read(rig.base.defaults).date, u"2025-06-02"_s);

        // The next day's export starts a new list: yesterday's tasks are not done today.
        rig.base.clock.set(at(3, 17));
        // A new date replaces the stored list instead of being compared with it. Otherwise
        // "Toujours là", gone from this export, could be taken as done on the 3rd.
        QVERIFY(rig.writeExport(u"2025-06-03"_s, { task(u"Nouvelle"_s) }));
        QVERIFY(rig.build().odrinDone.isEmpty());
        QCOMPARE(OdrinSeen::read(rig.base.defaults).tasks, QList { task(u"Nouvelle"_s) });
    }

    // These cases judge the names alone, before any link is followed.
    void taskNotePaths_data()
    {
        QTest::addColumn<QString>("vault");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("kept");
        QTest::newRow("plain") << u"Coffre"_s << u"Notes/Jour"_s << true;
        // Only ".." as a whole part of the path is refused; dots within a name are ordinary
        // characters.
        QTest::newRow("dots in a name") << u"Coffre"_s << u"Suite..."_s << true;
        QTest::newRow("vault up") << u".."_s << u"Jour"_s << false;
        // From the vault this climbs to Jour beside it, still within the export's folder. It is
        // refused all the same, because any step upwards is.
        QTest::newRow("note up") << u"Coffre"_s << u"a/../../Jour"_s << false;
        QTest::newRow("absolute vault") << u"/etc"_s << u"passwd"_s << false;
        QTest::newRow("absolute note") << u"Coffre"_s << u"/etc/passwd"_s << false;
        // A NUL ends a path in the system's file calls, so the name checked and the file opened
        // could differ. The literal keeps its full length, with the "x" after the NUL.
        QTest::newRow("NUL") << u"Coffre"_s << u"Jour\u0000x"_s << false;
    }

    // No note is written at this path, so a kept result means that the names are acceptable, not
    // that the file exists.
    void taskNotePaths()
    {
        QFETCH(QString, vault);
        QFETCH(QString, note);
        QFETCH(bool, kept);
        const QString folder = m_env->path(u"export"_s);
        QCOMPARE(DayEndModel::taskNotePath(folder, task(u"T"_s, vault, note)).has_value(), kept);
    }

    // Adding to the note needs both a notes app and a summary. The first two calls each lack one
    // of them, and each must beep without writing, opening or marking anything.
    void noteInOdrin()
    {
        DayEndRig rig(at(2, 18));
        // No notes app, then no summary: a beep, nothing written.
        DayEnd summary(at(2, 18));
        summary.projects = { { u"Site"_s, 5400 } };
        // publish() sets the summary directly, so the test knows the exact text without running a
        // build.
        rig.model->publish(summary);
        rig.model->noteInOdrin();
        QCOMPARE(rig.beeps, 1);
        rig.installNotesApp();
        rig.model->publish(std::nullopt);
        rig.model->noteInOdrin();
        QCOMPARE(rig.beeps, 2);
        QVERIFY(!QFile::exists(rig.notePath(u"2025-06-02"_s)));
        QVERIFY(!rig.model->noted());
        QVERIFY(rig.base.workspace.opened().isEmpty());

        // A new note: the built-in template, then the block; the notes app on today's note.
        rig.model->publish(summary);
        // Created after publish(), so it counts only the change made by the note action.
        QSignalSpy noted(rig.model.get(), &DayEndModel::notedChanged);
        rig.model->noteInOdrin();
        QCOMPARE(rig.beeps, 2);
        QVERIFY(rig.model->noted());
        QCOMPARE(noted.size(), 1);
        const QString first
            = QString::fromUtf8(rig.base.env.readFile(rig.notePath(u"2025-06-02"_s)));
        // The start shows the built-in template with the day's title. The end shows the block one
        // blank line below it, with 5400 s as "1 h 30" both in the total and on the project's
        // line.
        QVERIFY(first.startsWith(u"# Lundi 2 juin 2025\n\n## Idées\n"_s));
        QVERIFY(first.endsWith(
            u"## Notes\n\n## Fin de journée\n\n**Temps : 1 h 30**\n- Site : 1 h 30\n"_s));
        QCOMPARE(rig.base.workspace.opened().size(), 1);
        QCOMPARE(rig.base.workspace.opened()[0].url, QUrl(u"odrin://today"_s));
        QCOMPARE(rig.base.workspace.opened()[0].desktopEntry, u"fr.vun.odrin.desktop"_s);

        // Twice: two blocks.
        rig.model->noteInOdrin();
        // The second block goes after the first note's text, which must remain unchanged at the
        // start. Nothing stops a second add, even though noted() is already true.
        const QString twice
            = QString::fromUtf8(rig.base.env.readFile(rig.notePath(u"2025-06-02"_s)));
        QCOMPARE(twice.count(u"## Fin de journée"_s), 2);
        QVERIFY(twice.startsWith(first));

        // A build sets the note state back.
        rig.build();
        QVERIFY(!rig.model->noted());
    }

    // The clock says 3 June, 00:30, but the summary is of the 2nd. File name, title and date all
    // follow the summary's day, and no note appears for the 3rd.
    void noteOfTheSummarysDayFromTheTemplate()
    {
        DayEndRig rig(at(3, 0, 30));
        rig.installNotesApp();
        QVERIFY(rig.base.env.writeFile(
            rig.sandbox() + u"/Modèles/Note du jour.md"_s, "# {{title}} ({{date}})\n"));
        // Built yesterday evening, added after midnight.
        rig.model->publish(DayEnd(at(2, 18)));
        rig.model->noteInOdrin();
        // The user's template replaces the built-in one, so none of its headings appear. An empty
        // summary still writes its block, with the sentence for a day without entries.
        QCOMPARE(rig.base.env.readFile(rig.notePath(u"2025-06-02"_s)),
            QByteArray("# Lundi 2 juin 2025 (2025-06-02)\n\n## Fin de journée\n\nRien de noté "
                       "aujourd\u2019hui.\n"));
        QVERIFY(!QFile::exists(rig.notePath(u"2025-06-03"_s)));
    }

    // The note cannot be decoded as UTF-8 without losing its é, so writing it back with a block
    // added would damage it. The call beeps, keeps every byte and does not open the notes app.
    void noteNotUtf8IsLeftAlone()
    {
        DayEndRig rig(at(2, 18));
        rig.installNotesApp();
        // Split in two because a hex escape takes every hex digit that follows: joined, "\xe9e"
        // would be read as one escape and not as the byte E9 followed by "e".
        const QByteArray latin1("# Journ\xe9"
                                "e\n");
        QVERIFY(rig.base.env.writeFile(rig.notePath(u"2025-06-02"_s), latin1));
        rig.model->publish(DayEnd(at(2, 18)));
        rig.model->noteInOdrin();
        QCOMPARE(rig.beeps, 1);
        QCOMPARE(rig.base.env.readFile(rig.notePath(u"2025-06-02"_s)), latin1);
        QVERIFY(!rig.model->noted());
        QVERIFY(rig.base.workspace.opened().isEmpty());
    }

    // A link in the path could carry the write out of the sandbox, whether it is the folder or the
    // file that is linked. Both must be refused with a beep.
    void noteOutsideTheSandboxIsRefused()
    {
        // The journal, then the note itself, linked outside the sandbox.
        for (const bool folderLink : { true, false }) {
            // A new rig for each round, so the folder link of the first does not stand in the way
            // of the real folder made in the second.
            DayEndRig rig(at(2, 18));
            rig.installNotesApp();
            const QString outside = rig.base.env.path(u"ailleurs"_s);
            QVERIFY(QDir().mkpath(outside));
            QVERIFY(QDir().mkpath(rig.sandbox()));
            if (folderLink) {
                QVERIFY(QFile::link(outside, rig.sandbox() + u"/Journal"_s));
            } else {
                QVERIFY(QDir().mkpath(rig.sandbox() + u"/Journal"_s));
                // The target does not exist yet, so a plain check for an existing note would find
                // none, and writing would create the file outside. The empty folder below shows
                // that this did not happen.
                QVERIFY(QFile::link(outside + u"/2025-06-02.md"_s, rig.notePath(u"2025-06-02"_s)));
            }
            rig.model->publish(DayEnd(at(2, 18)));
            rig.model->noteInOdrin();
            QCOMPARE(rig.beeps, 1);
            QVERIFY(QDir(outside).isEmpty());
            QVERIFY(!rig.model->noted());
        }
    }
};

// The assistant's calls reach the three models.
class SummariesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Two moments matter: making the assistant starts the morning summary and the money check,
    // while the day's end waits for a clock tick. The stored marks show which call reached which
    // model.
    void assistantCallsReachTheModels()
    {
        AssistantRig rig;
        HttpServer hubServer;
        rig.hubAt.point(hubServer.baseUrl(), u"tok"_s);
        FakeCalendarSource calendar;
        // 10:00 on a Monday: in the morning window; the day's end is due from midnight.
        rig.defaults.set(MorningSchedule::onKey, true);
        rig.defaults.set(MoneyAlerts::onKey, true);
        rig.defaults.set(DayEndSchedule::onKey, true);
        // Minutes after midnight. Zero makes the day's end due from 00:00, so the 10:00 tick finds
        // it open.
        rig.defaults.set(DayEndSchedule::minutesKey, 0);
        int beeps = 0;
        RunnerClient runner(RunnerClient::defaultBaseURL(), runnerKeyPath);
        Summaries summaries(rig.clock, rig.defaults, rig.hub, runner, calendar, rig.workspace,
            [&beeps] { ++beeps; });
        AssistantServices services = rig.services();
        // Has to be set before make(), which already calls the morning and money models.
        services.summaries = &summaries;
        rig.make(services);

        // The clock is not moved during the test, so all three marks must equal this one value.
        const double now = double(rig.clock.now().toSecsSinceEpoch());
        QCOMPARE(rig.defaults.number(MorningSchedule::lastKey), now);
        QCOMPARE(rig.defaults.number(MoneyAlerts::lastKey), now);
        QVERIFY(!rig.defaults.number(DayEndSchedule::lastKey));
        rig.assistant->clockTick();
        QCOMPARE(rig.defaults.number(DayEndSchedule::lastKey), now);

        // The marks come at once but the builds take time. Morning and day-end must have produced
        // a summary; for money it is enough that it is no longer loading.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return summaries.morning().summary() && summaries.dayEnd().summary()
                    && !summaries.money().loading();
            },
            5000));
        // The note action beeps through the hook the shell gave.
        summaries.dayEnd().noteInOdrin();
        // No notes app is installed in this rig, so the action is refused, and the single beep
        // shows that the hook was passed all the way down to the model.
        QCOMPARE(beeps, 1);
    }
};

TAVIO_TEST(DayEndModelTest)
TAVIO_TEST(SummariesTest)

#include "DayEndModelTest.moc"
