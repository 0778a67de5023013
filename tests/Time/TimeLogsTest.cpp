#include "Time/TimeLogs.h"
#include "Runner/RunnerClient.h"
#include "support/HttpServer.h"
#include "support/TaskOutcome.h"
#include "support/TempEnv.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

const QDateTime base = QDateTime(QDate(2026, 1, 5), QTime(10, 0), QTimeZone::utc());

Session session(int hour, const QString& project, int seconds, bool sent = false)
{
    Session s(base.addSecs(hour * 3600), u"S%1"_s.arg(hour));
    if (!project.isEmpty())
        s.projectID = project;
    s.end = s.start.addSecs(seconds);
    s.segments.append(
        Segment { u"Xcode"_s, std::nullopt, std::nullopt, s.start, s.start.addSecs(seconds) });
    if (sent)
        s.sentToRuddo = true;
    return s;
}

QStringList sentFlags(const SessionStore& store)
{
    QStringList out;
    for (const Session& s : store.loadAll())
        out.append(s.sentToRuddo.value_or(false) ? u"sent"_s : u"-"_s);
    return out;
}

// The time logs of a sessions file, sent to a scripted runner with a key.
struct Rig {
    TempEnv env;
    HttpServer runner;
    RunnerClient client { runner.baseUrl(), env.path(u"api_key"_s) };
    SessionStore store { env.path(u"sessions.json"_s) };
    TimeLogs logs { client, store };

    Rig() { env.writeFile(client.keyPath(), "k"); }
    TimeLogs::Pass pass()
    {
        const std::optional<std::optional<TimeLogs::Pass>> pass = Tasks::result(logs.sendPending());
        if (!pass || !*pass)
            qFatal("no pass");
        return **pass;
    }
};

} // namespace

class TimeLogsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sendsPendingAndMarksThem()
    {
        Rig rig;
        // Sent already, qualifies, no project, too short, qualifies but refused.
        rig.store.save({ session(0, u"p"_s, 120, true), session(1, u"p"_s, 90), session(2, {}, 600),
            session(3, u"p"_s, 59), session(4, u"q"_s, 300) });
        rig.runner.handle("POST", u"/api/v1/timings"_s, [](const HttpServer::Request& request) {
            return HttpServer::Reply::fixed(
                request.json().object().value(u"project_id"_s) == u"q"_s ? 500 : 201);
        });

        TaskOutcome<std::optional<TimeLogs::Pass>> first;
        bool done = false;
        QCoro::Task<> sending = Tasks::capture(rig.logs.sendPending(), first, done);
        QVERIFY(rig.logs.isSending());
        // Under way: a second pass is refused.
        const std::optional<std::optional<TimeLogs::Pass>> refused
            = Tasks::result(rig.logs.sendPending());
        QVERIFY(refused && !*refused);
        QVERIFY(QTest::qWaitFor([&] { return done; }, 5000));
        QVERIFY(!rig.logs.isSending());
        const TimeLogs::Pass pass = **first.value;
        QCOMPARE(pass.accepted, 1);
        QVERIFY(!pass.saveFailure);
        QCOMPARE(pass.sessions.value_or(QList<Session>()).size(), 5);
        QCOMPARE(rig.runner.requestCount(), 2);
        QCOMPARE(rig.runner.requests()[0].json().object().value(u"label"_s).toString(), u"S1"_s);
        QCOMPARE(
            sentFlags(rig.store), (QStringList { u"sent"_s, u"sent"_s, u"-"_s, u"-"_s, u"-"_s }));

        // The refused one is offered again, the accepted one is not; nothing new to mark.
        const TimeLogs::Pass again = rig.pass();
        QCOMPARE(again.accepted, 0);
        QVERIFY(!again.sessions);
        QCOMPARE(rig.runner.requestCount(), 3);
        QCOMPARE(
            rig.runner.lastRequest().json().object().value(u"project_id"_s).toString(), u"q"_s);
    }

    void acceptedLogIsNotPostedAgainWhenTheSaveFails()
    {
        Rig rig;
        rig.store.save({ session(1, u"p"_s, 90) });
        rig.runner.always("POST", u"/api/v1/timings"_s, HttpServer::Reply::fixed(201));

        // The file is spoilt while each log is on its way, so it cannot be marked.
        const QString path = rig.store.path();
        const auto spoil = connect(&rig.runner, &HttpServer::requestReceived, this,
            [&path] { TestFiles::put(path, "[{"); });
        const TimeLogs::Pass first = rig.pass();
        QCOMPARE(first.accepted, 1);
        QVERIFY(first.saveFailure.value_or(QString()).startsWith(
            u"Temps envoyés à Ruddo, mais sessions.json n'a pas pu être mis à jour : sessions.json est illisible"_s));
        QVERIFY(!first.sessions);
        QCOMPARE(TestFiles::contents(path), QByteArray("[{"));

        // A second session is posted; the first is not posted again, and the failure to mark both
        // is not told a second time.
        TestFiles::put(
            path, SessionStore::encode({ session(1, u"p"_s, 90), session(2, u"p"_s, 90) }));
        const TimeLogs::Pass second = rig.pass();
        QCOMPARE(rig.runner.requestCount(), 2);
        QCOMPARE(rig.runner.lastRequest().json().object().value(u"label"_s).toString(), u"S2"_s);
        QVERIFY(!second.saveFailure);

        // Readable again: both are marked without any further post.
        disconnect(spoil);
        TestFiles::put(
            path, SessionStore::encode({ session(1, u"p"_s, 90), session(2, u"p"_s, 90) }));
        const TimeLogs::Pass third = rig.pass();
        QCOMPARE(third.accepted, 0);
        QCOMPARE(rig.runner.requestCount(), 2);
        QCOMPARE(sentFlags(rig.store), (QStringList { u"sent"_s, u"sent"_s }));
        QCOMPARE(third.sessions.value_or(QList<Session>()).size(), 2);
    }

    void unreadableFileSendsNothing()
    {
        Rig rig;
        TestFiles::put(rig.store.path(), "[{");
        rig.runner.always("POST", u"/api/v1/timings"_s, HttpServer::Reply::fixed(201));
        const TimeLogs::Pass pass = rig.pass();
        QCOMPARE(pass.accepted, 0);
        QVERIFY(!pass.sessions);
        QCOMPARE(rig.runner.requestCount(), 0);
    }
};

TAVIO_TEST(TimeLogsTest)
#include "TimeLogsTest.moc"
