// The work timer over doubles of the desktop, a scripted hub and a scripted agent runner. Time
// moves only when a test says so: each second of the timer is one advance().
#include "AssistantRig.h"

#include "Hub/HubPaths.h"
#include "Runner/RunnerClient.h"
#include "support/FakeWindows.h"
#include "support/HttpServer.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString hubToken = u"jeton"_s;
// The leading slash is added here because the scripted server matches the whole request path.
const QString timePath = u"/"_s + HubPaths::api(HubPaths::work(u"time"_s));
const QString timingsPath = u"/api/v1/timings"_s;

// The rig with a front window, a scripted runner and, when asked, a scripted hub.
struct TimerRig : AssistantRig {
    FakeWindows windows;
    HttpServer runnerServer;
    HttpServer hubServer;
    // Takes its address from runnerServer, so it must stay declared after it: members are built in
    // declaration order. The key path lies under the home of the base rig, which is built before
    // any member here.
    RunnerClient runner { runnerServer.baseUrl(), env.home() + u"/.config/zulk/api_key"_s };

    explicit TimerRig(bool withHub = false)
    {
        if (withHub)
            hubAt.point(hubServer.baseUrl(), hubToken);
        // The key file ends with a newline, yet refusedLogIsPostedAtTheNextStart expects the
        // header to be exactly "Bearer clé-ruddo": the line ending must not reach the request.
        env.writeFile(runner.keyPath(), "clé-ruddo\n");
        windows.setWindows({ FocusedWindow { 1, u"Rapport.odt"_s, 42 } });
    }

    // Builds the assistant over the rig's usual services, with the window and runner doubles put
    // in their place. Preferences and scripted replies that matter at launch have to be set before
    // this call. The application comes to the front after the assistant exists, and before any
    // test starts the timer. After assistant.reset() it can be called again on the same rig to
    // play a relaunch.
    Assistant& start()
    {
        AssistantServices given = services();
        given.windows = &windows;
        given.runner = &runner;
        Assistant& made = make(given);
        workspace.bringToFront(FrontApplication { u"org.libreoffice"_s, u"LibreOffice"_s, 42 });
        return made;
    }
    // Runs the timer for that many seconds, one tick at a time.
    void run(int seconds)
    {
        // Separate steps matter: idle time and pauses are judged on a tick, so one long advance()
        // would not stand for the same session. idleStretchIsLeftOut uses such a jump on purpose.
        for (int i = 0; i < seconds; ++i)
            advance(1000);
    }
    // Loads the sessions from the store at each call, so a test sees what was really saved and not
    // what the timer holds in memory.
    QList<Session> stored() const { return SessionStore::standard().loadAll(); }
};

// Seconds since the rig's clock began. The tests toggle the timer on before moving time, so at(60)
// is also the sixtieth second of their first session.
QDateTime at(qint64 seconds)
{
    return TestClock::defaultStart().addSecs(seconds);
}

} // namespace

// Each test builds its own TimerRig, so no timer, clock or server script carries over from one to
// the next. Timer steps driven by run() are checked straight after it, while anything that crosses
// HTTP is awaited with qWaitFor or waitForRequests, since replies need the event loop.
class AssistantTimerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The limit is in seconds, the preference in minutes. An invalid QVariant stands for a
    // preference never written. 120 is still taken, 120 × 60 = 7200, while 0 and 121 fall back to
    // the default 300 instead of being brought to the nearest bound.
    void idleLimit_data()
    {
        QTest::addColumn<QVariant>("minutes");
        QTest::addColumn<int>("limit");
        QTest::newRow("absent") << QVariant() << 300;
        QTest::newRow("zero") << QVariant(0) << 300;
        QTest::newRow("one") << QVariant(1) << 60;
        QTest::newRow("ten") << QVariant(10) << 600;
        QTest::newRow("hundred and twenty") << QVariant(120) << 7200;
        QTest::newRow("hundred and twenty-one") << QVariant(121) << 300;
    }
    void idleLimit()
    {
        QFETCH(QVariant, minutes);
        QFETCH(int, limit);
        TimerRig rig;
        if (minutes.isValid())
            rig.defaults.set(u"timer.idleMinutes"_s, minutes);
        Assistant& assistant = rig.start();
        assistant.timer().toggle();
        // The limit is inclusive: in the row "one", 59 idle seconds keep the timer running and 60
        // pause it. The idle time is set by hand, so it may exceed the two seconds the session has
        // lasted.
        rig.idle.set(limit - 1);
        rig.run(1);
        QVERIFY(!assistant.timer().tracker().isPaused());
        rig.idle.set(limit);
        rig.run(1);
        QVERIFY(assistant.timer().tracker().isPaused());
        QVERIFY(assistant.mood() == Mood::sleep);
    }

    void idleStretchIsLeftOut()
    {
        TimerRig rig;
        Assistant& assistant = rig.start();
        assistant.timer().toggle();
        QCOMPARE(assistant.timer().currentTitle(), std::optional(u"Rapport.odt"_s));
        rig.run(60);
        QCOMPARE(assistant.timer().elapsed(), 60.0);
        // Ten minutes away: the first tick that sees it pauses at the last input.
        rig.idle.set(600);
        // The clock now reads 660 with 600 idle seconds, so the last input was at 660 - 600 = 60.
        // That is where the first segment has to end.
        rig.advance(600'000);
        QVERIFY(assistant.timer().tracker().isPaused());
        QCOMPARE(assistant.timer().elapsed(), 60.0);
        // Input is back at 660, but only the next tick notices it. The second segment therefore
        // starts at 661 and, stopped at 680, counts 19 seconds, not 20.
        rig.idle.set(0);
        rig.run(20);
        assistant.timer().toggle();
        const Session last = *assistant.timer().last();
        QCOMPARE(last.segments.size(), 2);
        QCOMPARE(last.segments.at(0).end, at(60));
        QCOMPARE(last.segments.at(1).start, at(661));
        QCOMPARE(last.segments.at(0).start.secsTo(last.segments.at(1).start) - 60, 601);
        QCOMPARE(last.trackedSeconds(), 60.0 + 19.0);
    }

    void holdAndResume()
    {
        TimerRig rig;
        Assistant& assistant = rig.start();
        assistant.timer().toggle();
        rig.run(10);
        assistant.timer().toggleHold();
        QVERIFY(assistant.timer().isHeld());
        QVERIFY(assistant.mood() == Mood::sleep);
        rig.run(30);
        QCOMPARE(assistant.timer().elapsed(), 10.0);
        // The window changes during the hold, so the resumed segment must read the title afresh
        // instead of keeping the one from before.
        rig.windows.focus(FocusedWindow { 2, u"Budget.ods"_s, 42 });
        assistant.timer().toggleHold();
        QVERIFY(!assistant.timer().isHeld());
        rig.run(5);
        QCOMPARE(assistant.timer().elapsed(), 15.0);
        assistant.timer().toggle();
        const Session last = *assistant.timer().last();
        QCOMPARE(last.segments.size(), 2);
        QCOMPARE(last.segments.at(0).title, std::optional(u"Rapport.odt"_s));
        QCOMPARE(last.segments.at(1).title, std::optional(u"Budget.ods"_s));
        // 10 seconds of work and 30 of hold: resuming by hand opens the segment at once, at 40,
        // without waiting for a tick as the return from idleness does.
        QCOMPARE(last.segments.at(1).start, at(40));
        // Stopping leaves nothing of the session in the live state: no hold, no elapsed time.
        QVERIFY(!assistant.timer().isHeld());
        QCOMPARE(assistant.timer().elapsed(), 0.0);
        QVERIFY(assistant.mood() == Mood::happy);
        // The happy mood is passing: it must be gone 4.1 seconds after the stop.
        rig.advance(4100);
        QVERIFY(assistant.mood() != Mood::happy);
    }

    void shortSessionIsStoredAlone()
    {
        TimerRig rig(true);
        Assistant& assistant = rig.start();
        assistant.timer().setTimerProject(WorkTimer::Project { u"p1"_s, u"Site"_s });
        assistant.timer().setTimerName(u"Relecture"_s);
        assistant.timer().toggle();
        // 40 seconds is under the minute needed for a block. The session is still stored, but
        // neither server may hear of it, although a hub and a project are both set.
        rig.run(40);
        assistant.timer().toggle();
        QCOMPARE(rig.stored().size(), 1);
        QCOMPARE(rig.stored().first().name, std::optional(u"Relecture"_s));
        QCOMPARE(assistant.timer().today().size(), 1);
        // The name belongs to one session and is cleared at the stop; the project stays for the
        // next one.
        QVERIFY(assistant.timer().timerName().isEmpty());
        QVERIFY(assistant.timer().timerProject());
        QVERIFY(assistant.timer().blocks().isEmpty());
        QCOMPARE(assistant.timer().hubStatus(),
            std::optional(u"Rien à envoyer à Orbeline : moins d'une minute de travail."_s));
        // Turns the event loop for a moment, so that a request wrongly started would have time to
        // arrive before the counts are read.
        QTest::qWait(50);
        QCOMPARE(rig.runnerServer.requestCount(), 0);
        QCOMPARE(rig.hubServer.requestCount(), 0);
        QVERIFY(!assistant.saveError());
    }

    void blocksGoToTheHub()
    {
        TimerRig rig(true);
        Assistant& assistant = rig.start();
        // Three applications of two minutes each: a block each.
        assistant.timer().toggle();
        rig.run(120);
        for (const char* name : { "Inkscape", "Firefox" }) {
            rig.workspace.bringToFront(FrontApplication {
                QString::fromLatin1(name).toLower(), QString::fromLatin1(name), 43 });
            rig.run(120);
        }
        assistant.timer().toggle();
        QCOMPARE(assistant.timer().blocks().size(), 3);
        // The targets are asked for at once; the hub has none to give here.
        QVERIFY(QTest::qWaitFor([&] { return assistant.timer().hubStatus().has_value(); }));
        for (qsizetype i = 0; i < 3; ++i)
            assistant.timer().assign(i, WorkTarget { 7, std::nullopt, u"Site"_s, std::nullopt });
        // Index 3 is past the last of the three blocks: the call must change nothing, which the
        // next line checks on the last block.
        assistant.timer().assign(3, WorkTarget { 8, std::nullopt, u"Autre"_s, std::nullopt });
        QCOMPARE(assistant.timer().blocks().last().missionID, std::optional<qint64>(7));

        // Copied before sending, both to prove that a failed send keeps every block and to have
        // the client ids the scripted reply needs.
        const QList<WorkBlock> blocks = assistant.timer().blocks();
        rig.hubServer.enqueue("POST", timePath, HttpServer::Reply::fixed(500));
        assistant.timer().sendBlocks();
        QVERIFY(QTest::qWaitFor([&] { return !assistant.timer().sending(); }));
        QCOMPARE(assistant.timer().blocks(), blocks);
        QVERIFY(assistant.timer().hubStatus()->contains(u"500"_s));

        // The hub answers block by block, matched by client_id: the first and third are saved, the
        // second is refused with a reason.
        QJsonObject reply { { u"data"_s,
            QJsonObject { { u"saved"_s,
                              QJsonArray { QJsonObject { { u"client_id"_s, blocks[0].clientID } },
                                  QJsonObject { { u"client_id"_s, blocks[2].clientID } } } },
                { u"refused"_s,
                    QJsonArray { QJsonObject { { u"client_id"_s, blocks[1].clientID },
                        { u"reason"_s, u"refusé"_s } } } } } } };
        rig.hubServer.enqueue("POST", timePath, HttpServer::Reply::json(200, reply));
        // Earlier requests have already been counted, so the check below is on the difference.
        const int before = rig.hubServer.requestCount();
        assistant.timer().sendBlocks();
        // A second call while the first is under way must be dropped, or the same time would be
        // posted twice.
        assistant.timer().sendBlocks();
        QVERIFY(QTest::qWaitFor([&] { return !assistant.timer().sending(); }));
        QTest::qWait(50);
        QCOMPARE(rig.hubServer.requestCount(), before + 1);
        QCOMPARE(assistant.timer().blocks(), QList<WorkBlock> { blocks[1] });
        // Two saved blocks of 2 minutes make the 4 min; the refused one is counted apart and stays
        // in the list. The notice gives the saved time only.
        QCOMPARE(
            assistant.timer().hubStatus(), std::optional(u"4 min envoyés, 1 refusés (refusé)."_s));
        QVERIFY(assistant.notices().glance());
        QCOMPARE(assistant.notices().glance()->title, u"Temps envoyé à Orbeline"_s);
        QCOMPARE(assistant.notices().glance()->body, u"4 min"_s);
    }

    void refusedLogIsPostedAtTheNextStart()
    {
        TimerRig rig;
        // Replies are served in order: the first post is refused, the one after the restart is
        // accepted.
        rig.runnerServer.enqueue("POST", timingsPath, HttpServer::Reply::fixed(500));
        rig.runnerServer.enqueue("POST", timingsPath, HttpServer::Reply::fixed(201));
        Assistant& assistant = rig.start();
        assistant.timer().setTimerProject(WorkTimer::Project { u"p1"_s, u"Site"_s });
        assistant.timer().toggle();
        rig.run(90);
        assistant.timer().toggle();
        QVERIFY(rig.runnerServer.waitForRequests(1));
        QCOMPARE(
            rig.runnerServer.lastRequest().header("Authorization"), QByteArray("Bearer clé-ruddo"));
        // The request has arrived but its reply may not have been handled yet; this leaves time
        // for it before checking that the session is still unmarked.
        QTest::qWait(50);
        QVERIFY(!rig.stored().first().sentToRuddo.value_or(false));

        // Destroys the assistant but keeps the home and the servers, so the new one finds the
        // unsent session on disk.
        rig.assistant.reset();
        rig.start();
        QVERIFY(rig.runnerServer.waitForRequests(2));
        QVERIFY(QTest::qWaitFor([&] { return rig.stored().first().sentToRuddo.value_or(false); }));
        // The log rebuilt from the stored session must match the first one byte for byte.
        QCOMPARE(rig.runnerServer.requests().at(1).body, rig.runnerServer.requests().at(0).body);
    }

    // The runner took a log whose session could not be marked as sent: the next pass marks it
    // without posting it a second time.
    void acceptedLogIsPostedOnceWhenItsMarkingFails()
    {
        // Static because a Qt message handler is a plain function pointer, so its lambda cannot
        // capture. It is cleared since it outlives the call.
        static QStringList warnings;
        warnings.clear();
        // Puts the previous handler back on every way out, including the early return of a failed
        // QVERIFY. Being declared before the rig, it is destroyed after it.
        const struct Handler {
            QtMessageHandler previous;
            ~Handler() { qInstallMessageHandler(previous); }
        } handler { qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext&, const QString& message) {
                if (type == QtWarningMsg)
                    warnings.append(message);
            }) };
        TimerRig rig;
        rig.runnerServer.always("POST", timingsPath, HttpServer::Reply::fixed(201));
        Assistant& assistant = rig.start();
        assistant.timer().setTimerProject(WorkTimer::Project { u"p1"_s, u"Site"_s });
        // The sessions file is unreadable while the log is on its way, so it cannot be marked.
        const QString path = SessionStore::standard().path();
        QByteArray kept;
        // Runs when the request arrives, before the timer can act on the reply: the good contents
        // are kept aside and replaced with JSON cut short.
        const auto spoil
            = connect(&rig.runnerServer, &HttpServer::requestReceived, &rig.runnerServer, [&] {
                  kept = TestFiles::contents(path);
                  TestFiles::put(path, "[{");
              });
        assistant.timer().toggle();
        rig.run(90);
        assistant.timer().toggle();
        QVERIFY(QTest::qWaitFor([] {
            return !warnings.filter(u"sessions.json n'a pas pu être mis à jour"_s).isEmpty();
        }));
        // Must come before the next session, whose own request would otherwise spoil the file
        // again.
        disconnect(spoil);
        TestFiles::put(path, kept);
        QVERIFY(!rig.stored().first().sentToRuddo.value_or(false));

        // The next session's pass posts that session only, and marks both.
        assistant.timer().toggle();
        rig.run(90);
        assistant.timer().toggle();
        QVERIFY(QTest::qWaitFor([&] {
            const QList<Session> stored = rig.stored();
            return stored.size() == 2
                && std::all_of(stored.cbegin(), stored.cend(),
                    [](const Session& session) { return session.sentToRuddo.value_or(false); });
        }));
        // One post per session: a third would mean the first log went out again. The differing
        // bodies show that the second post was not a repeat of the first.
        QCOMPARE(rig.runnerServer.requestCount(), 2);
        QVERIFY(rig.runnerServer.requests().at(0).body != rig.runnerServer.requests().at(1).body);
    }

    void editsAndHistory()
    {
        TimerRig rig;
        Assistant& assistant = rig.start();
        assistant.timer().toggle();
        rig.run(90);
        assistant.timer().toggle();
        const QDateTime start = assistant.timer().last()->start;
        // A session is found by its exact start, so one second off matches nothing and returns
        // false. With the right start, nullopt deletes it from memory and from disk.
        QVERIFY(!assistant.timer().replaceSession(start.addSecs(1), std::nullopt));
        QVERIFY(assistant.timer().last());
        QVERIFY(assistant.timer().replaceSession(start, std::nullopt));
        QVERIFY(!assistant.timer().last());
        QVERIFY(assistant.timer().today().isEmpty());
        QVERIFY(rig.stored().isEmpty());

        // A history that cannot be removed is left as it is, and so is everything else.
        assistant.timer().toggle();
        rig.run(90);
        assistant.timer().toggle();
        const QString file = SessionStore::standard().path();
        const QList<WorkBlock> blocks = assistant.timer().blocks();
        QVERIFY(QFile::remove(file));
        // A directory that is not empty takes the file's place, so removing the path as a file
        // fails. The throw must come before anything in memory is cleared.
        QVERIFY(QDir().mkpath(file + u"/inside"_s));
        QVERIFY_THROWS_EXCEPTION(Failure, assistant.timer().clearHistory());
        QVERIFY(assistant.timer().last());
        QCOMPARE(assistant.timer().blocks(), blocks);
        QCOMPARE(assistant.timer().today().size(), 1);

        QVERIFY(QDir(file).removeRecursively());
        // Puts a real history back from the session still in memory, so that the second attempt
        // can succeed and clear everything.
        rig.env.writeFile(file, SessionStore::encode({ *assistant.timer().last() }));
        assistant.timer().clearHistory();
        QVERIFY(!QFile::exists(file));
        QVERIFY(!assistant.timer().last());
        QVERIFY(assistant.timer().blocks().isEmpty());
        QVERIFY(!assistant.timer().hubStatus());
        QVERIFY(assistant.timer().today().isEmpty());
    }

    void quitStoresTheRunningSession()
    {
        TimerRig rig;
        Assistant& assistant = rig.start();
        assistant.timer().toggle();
        rig.run(30);
        // The session must be on disk by the time this returns, since nothing waits afterwards.
        // Even 30 seconds, too short for a block, are kept.
        assistant.prepareForQuit();
        QVERIFY(!assistant.timer().tracker().session());
        QCOMPARE(rig.stored().size(), 1);
    }
};

// The class has Q_OBJECT in a .cpp file, so its moc output has to be included below.
TAVIO_TEST(AssistantTimerTest)
#include "AssistantTimerTest.moc"
