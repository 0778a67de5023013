/*
 * Runs RunnerClient against a local scripted HttpServer and checks both what the client returns
 * and what the server received. A test typically builds a Rig, writes a key file in its temporary
 * home, queues replies, runs a client coroutine to its end through Tasks, then looks at the
 * recorded requests. The key and redirect tests share the callKinds table, so both cover the same
 * calls. Qt Test calls init and cleanup around each test function and data row, which gives each
 * its own SecretLog.
 */
#include "Runner/RunnerClient.h"
#include "support/HttpServer.h"
#include "support/SecretLog.h"
#include "support/TaskOutcome.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using Reply = HttpServer::Reply;
using Query = QMap<QString, QString>;
using Pairs = QList<QPair<QString, QString>>;

namespace {

// A client on a scripted runner, with its key file in a throw-away home.
struct Rig {
    // Members are built in the order they are declared, and the client's initialiser uses both
    // runner and env, so those two must stay above client. Destruction runs the other way, so the
    // client goes before the server it talks to.
    TempEnv env;
    HttpServer runner;
    std::unique_ptr<RunnerClient> client;

    // Tests that have to sit through a timeout pass a shorter one, such as 200 in silentRunner and
    // 400 in costs.
    explicit Rig(int timeoutMs = 3000)
        : client(std::make_unique<RunnerClient>(runner.baseUrl(), keyPath(), timeoutMs))
    {
    }
    QString keyPath() const { return env.home() + u"/.config/zulk/api_key"_s; }
    void setKey(const QByteArray& key) const { QVERIFY(env.writeFile(keyPath(), key)); }
    std::optional<QByteArray> read(const QString& path, const Query& query = {})
    {
        // Two layers of optional: the outer one is empty when the task threw, the inner one when
        // the client has no usable answer to give.
        const TaskOutcome<std::optional<QByteArray>> outcome
            = Tasks::run(client->read(path, query));
        // QVERIFY expands to a bare return, which a function with a return value cannot use, so a
        // throw ends the whole test program instead.
        if (!outcome.value)
            qFatal("read() threw");
        return *outcome.value;
    }
};

// One of the client's calls that carry the key, run to its end against the rig's runner.
struct CallKind {
    QByteArray method;
    QString path; // on the runner, as received
    bool named; // says it comes from Tavio
    QByteArray bearer; // the key sent
    // Takes the client as an argument so that an entry can run on whichever rig the test has
    // built. The results are dropped, because the tests using this table look only at what the
    // servers received.
    std::function<void(RunnerClient&)> run;
};

// The bearer values belong with everyCallCarriesTheKey, which writes s3cr3t to the key file. A
// change to the key there has to be made here as well.
QList<QPair<QString, CallKind>> callKinds()
{
    return {
        { u"projects"_s,
            { "GET", u"/api/v1/projects"_s, false, "s3cr3t",
                [](RunnerClient& client) { Tasks::run(client.projects()); } } },
        { u"time log"_s,
            { "POST", u"/api/v1/timings"_s, false, "s3cr3t",
                [](RunnerClient& client) { Tasks::run(client.postTiming(Json::object())); } } },
        { u"costs"_s,
            { "GET", u"/api/v1/costs/by-project"_s, false, "s3cr3t",
                [](RunnerClient& client) { Tasks::run(client.loadCosts()); } } },
        { u"read"_s,
            { "GET", u"/api/v1/runs"_s, true, "s3cr3t",
                [](RunnerClient& client) { Tasks::run(client.read(u"runs"_s)); } } },
        { u"approval"_s,
            { "POST", u"/api/v1/approvals/ap_7/approve"_s, true, "s3cr3t",
                [](RunnerClient& client) {
                    // The name travels in the query, so the path above ends at "approve"; the
                    // approvals test checks the name itself.
                    Tasks::run(client.answerApproval(u"ap_7"_s, true, u"Nilo"_s));
                } } },
        // What the agent connector's upstream sends, with a key of its own.
        { u"given key"_s,
            { "GET", u"/api/v1/approvals"_s, true, "k3y",
                [](RunnerClient& client) {
                    // Only the URL is set, and the row expects GET, so that has to be what a Call
                    // does by default. The key is handed to send() directly, and k3y must arrive
                    // although the file holds another key.
                    RunnerClient::Call call;
                    call.url = client.resolved(u"approvals"_s);
                    Tasks::run(client.send(call, u"k3y"_s));
                } } },
    };
}

// Rows hold an index rather than the CallKind itself, so that type need not pass through a test
// column. Each test calls callKinds() again and picks the same position.
void addCallKinds()
{
    QTest::addColumn<int>("kind");
    const auto kinds = callKinds();
    for (int i = 0; i < kinds.size(); ++i)
        QTest::newRow(qPrintable(kinds[i].first)) << i;
}

} // namespace

class RunnerClientTest : public QObject {
    Q_OBJECT
private:
    // Every secret this class handles is watched in the log, test by test.
    std::optional<SecretLog> m_log;

private Q_SLOTS:
    void init() { m_log.emplace(QList<QByteArray> { "s3cr3t" }); }
    // Qt Test calls this even after a failed check has returned early from the test, so one row's
    // log watch does not reach into the next.
    void cleanup() { m_log.reset(); }

    void defaults()
    {
        QCOMPARE(RunnerClient::defaultBaseURL().toString(), u"http://127.0.0.1:18080"_s);
        // The key path follows the home folder of the moment.
        TempEnv env;
        QCOMPARE(RunnerClient::defaultKeyPath(), env.home() + u"/.config/zulk/api_key"_s);
        const RunnerClient client;
        QCOMPARE(client.baseURL(), RunnerClient::defaultBaseURL());
        QCOMPARE(client.keyPath(), RunnerClient::defaultKeyPath());
        QVERIFY(!client.hasKeyFile());
        // hasKeyFile tells only whether the file is there: an empty one counts, although
        // withoutKeyNothingIsSent shows that it yields no key to send.
        QVERIFY(env.writeFile(client.keyPath(), ""));
        QVERIFY(client.hasKeyFile());
    }

    void paths_data()
    {
        QTest::addColumn<QUrl>("base");
        QTest::addColumn<bool>("resolve");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        const QUrl bare = RunnerClient::defaultBaseURL();
        QTest::newRow("appended to a bare base")
            << bare << false << u"timings"_s << u"http://127.0.0.1:18080/api/v1/timings"_s;
        QTest::newRow("appended after a trailing slash")
            << QUrl(u"http://127.0.0.1:18080/"_s) << false << u"costs/by-project"_s
            << u"http://127.0.0.1:18080/api/v1/costs/by-project"_s;
        // url() keeps the whole of /x/y and adds its part after it. The last row gives the same
        // base to resolved(), which follows the rules for relative URLs: y is replaced and the
        // result starts with /x/api.
        QTest::newRow("appended to the base's path")
            << QUrl(u"http://127.0.0.1:9/x/y"_s) << false << u"approvals/a/approve"_s
            << u"http://127.0.0.1:9/x/y/api/v1/approvals/a/approve"_s;
        QTest::newRow("resolved against a bare base")
            << bare << true << u"projects"_s << u"http://127.0.0.1:18080/api/v1/projects"_s;
        // The question mark has to open a query here; escaped as %3F it would become part of the
        // path.
        QTest::newRow("resolved: the query stays a query")
            << QUrl(u"http://127.0.0.1:18080/"_s) << true << u"runs?limit=20"_s
            << u"http://127.0.0.1:18080/api/v1/runs?limit=20"_s;
        QTest::newRow("resolved: the base's last segment goes")
            << QUrl(u"http://127.0.0.1:9/x/y"_s) << true << u"runs"_s
            << u"http://127.0.0.1:9/x/api/v1/runs"_s;
    }

    void paths()
    {
        QFETCH(QUrl, base);
        QFETCH(bool, resolve);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        const RunnerClient client(base, u"/nowhere"_s);
        const QUrl url = resolve ? client.resolved(path) : client.url(path);
        // Compares the encoded form, because the default one decodes some escapes and could hide a
        // difference.
        QCOMPARE(url.toString(QUrl::FullyEncoded), expected);
    }

    void readKey_data()
    {
        QTest::addColumn<QByteArray>("content"); // "-": no file, "/": a folder
        QTest::addColumn<QString>("expected"); // null: nothing
        QTest::newRow("trimmed") << QByteArray(" \tclé-ruddo\r\n") << u"clé-ruddo"_s;
        // Only the ends are trimmed, so a space between two characters belongs to the key.
        QTest::newRow("inner space kept") << QByteArray("a b\n") << u"a b"_s;
        QTest::newRow("blank") << QByteArray(" \n\n") << QString();
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("missing") << QByteArray("-") << QString();
        QTest::newRow("a folder") << QByteArray("/") << QString();
        // A line break inside would end the header and start another.
        QTest::newRow("two lines") << QByteArray("clé\nX-App-Source: tavio") << QString();
        // The literal is in two pieces because \x takes every hex digit that follows: written as
        // one, the b would join the escape.
        QTest::newRow("a control character") << QByteArray("a\x01"
                                                           "b")
                                             << QString();
    }

    void readKey()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        TempEnv env;
        const QString path = env.path(u"zulk/api_key"_s);
        // A folder at the key path exists but has no content to read, so it must count as no key
        // rather than as an empty one.
        if (content == "/")
            QVERIFY(QDir().mkpath(path));
        else if (content != "-")
            QVERIFY(env.writeFile(path, content));
        const std::optional<QString> key = RunnerClient::readKey(path);
        QCOMPARE(key.value_or(QString()), expected);
        // A null and an empty QString compare equal, so the check above would accept an optional
        // holding an empty string. This one demands nullopt wherever the row expects nothing.
        QCOMPARE(key.has_value(), !expected.isNull());
    }

    void everyCallCarriesTheKey_data() { addCallKinds(); }
    void everyCallCarriesTheKey()
    {
        QFETCH(int, kind);
        const CallKind call = callKinds().at(kind).second;
        Rig rig;
        // The blanks and the line break must not reach the header: the rows that use the file
        // expect exactly "Bearer s3cr3t".
        rig.setKey("  s3cr3t\n");
        rig.runner.setDefaultReply(Reply::json(200, QByteArray("{}")));
        call.run(*rig.client);
        QCOMPARE(rig.runner.requestCount(), 1);
        const HttpServer::Request got = rig.runner.lastRequest();
        QCOMPARE(got.method, call.method);
        QCOMPARE(got.path, call.path);
        QCOMPARE(got.header("Authorization"), "Bearer " + call.bearer);
        QCOMPARE(got.hasHeader("X-App-Source"), call.named);
        if (call.named)
            QCOMPARE(got.header("X-App-Source"), QByteArray("tavio"));
        // The content type goes with a body, not with the POST method: an approval is a POST with
        // an empty body, so it must not carry one.
        QCOMPARE(got.hasHeader("Content-Type"), !got.body.isEmpty());
        QVERIFY(!got.hasHeader("Cookie"));
    }

    // The key never leaves the runner's origin: a redirect elsewhere is not followed, and the
    // other server hears nothing, whichever call was redirected.
    void redirectElsewhereGetsNoKey_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("host");
        const auto kinds = callKinds();
        // Six kinds and two hosts make twelve rows. The port is part of an origin, so a second
        // server on a shared address is still elsewhere; the other address varies the host too.
        for (int i = 0; i < kinds.size(); ++i)
            for (const QString& host : { u"127.0.0.1"_s, u"127.0.0.2"_s })
                QTest::addRow("%s to %s", qPrintable(kinds[i].first), qPrintable(host))
                    << i << host;
    }
    void redirectElsewhereGetsNoKey()
    {
        QFETCH(int, kind);
        QFETCH(QString, host);
        const CallKind call = callKinds().at(kind).second;
        Rig rig;
        rig.setKey("s3cr3t");
        HttpServer elsewhere { QHostAddress(host) };
        // The other server is ready to answer 200, so a redirect that was followed would succeed
        // and show up in its request count.
        elsewhere.setDefaultReply(Reply::json(200, QByteArray("{}")));
        const QUrl target = elsewhere.url(call.path);
        rig.runner.setDefaultReply(Reply::fixed(302).withHeader("Location", target.toEncoded()));
        call.run(*rig.client);
        // One request here proves that the call really left. Without it, the zero below would also
        // hold for a client that sent nothing.
        QCOMPARE(rig.runner.requestCount(), 1);
        QCOMPARE(elsewhere.requestCount(), 0);
    }

    void withoutKeyNothingIsSent_data()
    {
        // The optional keeps a missing file apart from an empty one; both must lead to the same
        // silence.
        QTest::addColumn<std::optional<QByteArray>>("file");
        QTest::newRow("no file") << std::optional<QByteArray>();
        QTest::newRow("empty") << std::optional<QByteArray>("");
        QTest::newRow("blank") << std::optional<QByteArray>(" \t\r\n \n");
    }
    void withoutKeyNothingIsSent()
    {
        QFETCH(std::optional<QByteArray>, file);
        Rig rig;
        if (file)
            rig.setKey(*file);
        // The runner would answer 200 to anything sent, so the results below come from the missing
        // key and not from a server that fails.
        rig.runner.setDefaultReply(Reply::json(200, QByteArray("{}")));
        // Each call reports the missing key in its own way: projects() with an empty list,
        // postTiming() with false, read() with nullopt, and loadCosts() by ending normally and
        // setting an error text.
        QCOMPARE(Tasks::result(rig.client->projects()), std::optional<Pairs>(Pairs {}));
        QCOMPARE(Tasks::result(rig.client->postTiming(Json::object())), std::optional(false));
        QCOMPARE(rig.read(u"runs"_s), std::nullopt);
        const TaskOutcome<std::optional<int>> approval
            = Tasks::run(rig.client->answerApproval(u"ap_7"_s, true, u"Nilo"_s));
        // The outer optional says that the task did not throw, the inner one that there is no
        // status. This keeps a missing key apart from a lost connection, which the approvals test
        // expects as a TransportFailure.
        QCOMPARE(approval.value, std::make_optional(std::optional<int>()));
        QVERIFY(Tasks::result(rig.client->loadCosts()));
        QCOMPARE(rig.client->costsError().value_or(QString()),
            u"Ruddo n'est pas configuré (clé ~/.config/zulk/api_key absente)."_s);
        // Leaves the event loop 50 ms, so that a request sent late would still arrive before the
        // count is taken.
        QTest::qWait(50);
        QCOMPARE(rig.runner.requestCount(), 0);
    }

    void keyReadAtEachCall()
    {
        Rig rig;
        rig.runner.always("GET", u"/api/v1/projects"_s, Reply::json(200, QByteArray("[]")));
        rig.setKey("first");
        QVERIFY(rig.read(u"projects"_s));
        rig.setKey("second\n");
        QVERIFY(rig.read(u"projects"_s));
        // With the file gone, the client must not fall back on the key it read before: three reads
        // make only two requests.
        QFile::remove(rig.keyPath());
        QCOMPARE(rig.read(u"projects"_s), std::nullopt);
        QCOMPARE(rig.runner.requestCount(), 2);
        QCOMPARE(rig.runner.requests().at(0).header("Authorization"), QByteArray("Bearer first"));
        QCOMPARE(rig.runner.requests().at(1).header("Authorization"), QByteArray("Bearer second"));
    }

    void readTarget_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Query>("query");
        QTest::addColumn<QByteArray>("target");
        // QMap iterates in key order, so limit comes before since in the target although the row
        // lists them the other way round. The colons of the time stay unescaped.
        QTest::newRow("runs since")
            << u"runs"_s
            << Query { { u"since"_s, u"2025-03-03T23:00:00Z"_s }, { u"limit"_s, u"100"_s } }
            << QByteArray("/api/v1/runs?limit=100&since=2025-03-03T23:00:00Z");
        QTest::newRow("timings") << u"timings"_s << Query { { u"limit"_s, u"1000"_s } }
                                 << QByteArray("/api/v1/timings?limit=1000");
        QTest::newRow("projects, no query")
            << u"projects"_s << Query() << QByteArray("/api/v1/projects");
    }
    void readTarget()
    {
        QFETCH(QString, path);
        QFETCH(Query, query);
        QFETCH(QByteArray, target);
        Rig rig;
        rig.setKey("zk-live-42");
        rig.runner.enqueue(Reply::json(200, QByteArray(R"({"ok":true})")));
        QCOMPARE(rig.read(path, query), std::optional<QByteArray>(R"({"ok":true})"));
        QCOMPARE(rig.runner.lastRequest().target, target);
        QVERIFY(rig.runner.lastRequest().body.isEmpty());
    }

    void readReplies_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<std::optional<QByteArray>>("expected");
        QTest::newRow("204") << Reply::fixed(204) << std::optional<QByteArray>();
        QTest::newRow("500") << Reply::fixed(500, "boom") << std::optional<QByteArray>();
        // A success without content is an empty byte array, not nullopt, so a caller can tell it
        // from a failure.
        QTest::newRow("empty 200") << Reply::fixed(200) << std::optional<QByteArray>(QByteArray());
        // The status is 200, yet a partial body must count as no answer instead of being passed on
        // as a short one.
        QTest::newRow("body cut short")
            << Reply::cut(200, "[1,2,3,4,5,6]", 4) << std::optional<QByteArray>();
        // Not even on the runner's own address.
        QTest::newRow("redirect") << Reply::fixed(302).withHeader("Location", "/api/v1/elsewhere")
                                  << std::optional<QByteArray>();
    }
    void readReplies()
    {
        QFETCH(Reply, reply);
        QFETCH(std::optional<QByteArray>, expected);
        Rig rig;
        rig.setKey("key");
        rig.runner.enqueue(reply);
        // The redirect's target would answer, so a client that followed it would return "[]" and
        // raise the count to 2. Either comparison below would catch that.
        rig.runner.always("GET", u"/api/v1/elsewhere"_s, Reply::json(200, QByteArray("[]")));
        QCOMPARE(rig.read(u"projects"_s), expected);
        QCOMPARE(rig.runner.requestCount(), 1);
    }

    void silentRunner()
    {
        Rig rig(200);
        rig.setKey("key");
        rig.runner.enqueue(Reply::hold());
        // A timeout gives the same nullopt as the refused connection further down; read() does not
        // throw for either.
        QCOMPARE(rig.read(u"runs"_s), std::nullopt);
        // Nobody listening at all.
        RunnerClient nobody(QUrl(u"http://127.0.0.1:1"_s), rig.keyPath());
        QCOMPARE(*Tasks::result(nobody.read(u"runs"_s)), std::nullopt);
    }

    void readsRunTogether()
    {
        Rig rig;
        rig.setKey("key");
        // Each reply waits: were the requests sent one after the other, the last would come
        // 600 ms after the first.
        for (const QString& path :
            { u"/api/v1/timings"_s, u"/api/v1/projects"_s, u"/api/v1/runs"_s })
            rig.runner.always("GET", path, Reply::text(200, path).delayed(300));
        // capture() reports through an outcome and a flag, so three coroutines can be under way at
        // once. Tasks::run would finish one before the next could start.
        TaskOutcome<std::optional<QByteArray>> timings, projects, runs;
        bool doneT = false, doneP = false, doneR = false;
        QCoro::Task<> a = Tasks::capture(rig.client->read(u"timings"_s), timings, doneT);
        QCoro::Task<> b = Tasks::capture(rig.client->read(u"projects"_s), projects, doneP);
        QCoro::Task<> c = Tasks::capture(rig.client->read(u"runs"_s), runs, doneR);
        QVERIFY(QTest::qWaitFor([&] { return doneT && doneP && doneR; }, 5000));
        // Each reply's body is its own path, so an answer handed to the wrong read would show
        // here.
        QCOMPARE(*timings.value, std::optional<QByteArray>("/api/v1/timings"));
        QCOMPARE(*projects.value, std::optional<QByteArray>("/api/v1/projects"));
        QCOMPARE(*runs.value, std::optional<QByteArray>("/api/v1/runs"));
        const QList<HttpServer::Request>& sent = rig.runner.requests();
        // Measures arrival at the server, not the total time, so slow handling of the replies does
        // not matter. If even one read waited for another's reply, the gap would reach at least
        // 300 ms.
        QVERIFY(sent.last().receivedMs - sent.first().receivedMs < 300);
    }

    void projects()
    {
        Rig rig;
        rig.setKey("clé");
        const QByteArray list = "{\"projects\":[{\"id\":\"p9\",\"name\":\"Zulk\"},{\"id\":\"p10\","
                                "\"name\":\"atelier\"}]}";
        // The three replies are used in order, one for each call below. The whole 200 gives the
        // list sorted without regard to case, "atelier" before "Zulk"; the same list under 201 or
        // broken off gives an empty one.
        rig.runner.enqueue("GET", u"/api/v1/projects"_s, Reply::json(200, list));
        rig.runner.enqueue("GET", u"/api/v1/projects"_s, Reply::json(201, list));
        rig.runner.enqueue("GET", u"/api/v1/projects"_s, Reply::cut(200, list, 10));
        QCOMPARE(Tasks::result(rig.client->projects()),
            std::optional<Pairs>(Pairs { { u"p10"_s, u"atelier"_s }, { u"p9"_s, u"Zulk"_s } }));
        QCOMPARE(Tasks::result(rig.client->projects()), std::optional<Pairs>(Pairs {}));
        QCOMPARE(Tasks::result(rig.client->projects()), std::optional<Pairs>(Pairs {}));
        // The key is sent as UTF-8, so the é of "clé" takes the two bytes C3 A9.
        QCOMPARE(rig.runner.lastRequest().header("Authorization"), QByteArray("Bearer cl\xc3\xa9"));
    }

    void postTiming_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<bool>("stored");
        QTest::newRow("201") << Reply::json(201, QByteArray("{}")) << true;
        QTest::newRow("200 is not stored") << Reply::json(200, QByteArray("{}")) << false;
        QTest::newRow("500") << Reply::json(500, QByteArray("{}")) << false;
        // The status alone is not enough: a 201 whose body breaks off counts as not stored.
        QTest::newRow("201 broken off") << Reply::cut(201, "{\"id\":1}", 3) << false;
    }
    void postTiming()
    {
        QFETCH(Reply, reply);
        QFETCH(bool, stored);
        Rig rig;
        rig.setKey("key-123");
        rig.runner.enqueue("POST", u"/api/v1/timings"_s, reply);
        Json record = Json::object();
        record.insert(u"kind"_s, u"human"_s);
        QCOMPARE(Tasks::result(rig.client->postTiming(record)), std::optional(stored));
        const HttpServer::Request request = rig.runner.lastRequest();
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        // Compared byte for byte, so the record must be written compactly, without spaces or a
        // final line break.
        QCOMPARE(request.body, QByteArray("{\"kind\":\"human\"}"));
    }

    void postTimingWithoutRunner()
    {
        Rig rig;
        rig.setKey("k");
        rig.runner.always("", u""_s, Reply::drop());
        QCOMPARE(Tasks::result(rig.client->postTiming(Json::object())), std::optional(false));
        // The count has only a lower bound, so a repeated attempt after the drop is accepted. At
        // least one request shows that the false comes from the lost connection and not from an
        // unread key.
        QVERIFY(rig.runner.requestCount() > 0);
    }

    void approvals_data()
    {
        QTest::addColumn<bool>("approve");
        QTest::addColumn<QString>("by");
        QTest::addColumn<QString>("segment");
        QTest::newRow("approve") << true << u"Nilo"_s << u"approve"_s;
        // A bare & would end the value after "Léa" and a bare + may be read as a space, so the
        // full name comes back from the query only if both were escaped.
        QTest::newRow("reject, name with + & and space")
            << false << u"Nilo + Léa & co"_s << u"reject"_s;
    }
    void approvals()
    {
        QFETCH(bool, approve);
        QFETCH(QString, by);
        QFETCH(QString, segment);
        Rig rig;
        rig.setKey("s3cr3t");
        rig.runner.always(
            "POST", u"/api/v1/approvals/ap_7/"_s + segment, Reply::json(409, QByteArray("{}")));
        // An error status such as 409 is returned as a value for the caller to interpret; it is
        // not thrown.
        QCOMPARE(Tasks::result(rig.client->answerApproval(u"ap_7"_s, approve, by)),
            std::make_optional(std::optional(409)));
        QCOMPARE(rig.runner.requestCount(), 1);
        const HttpServer::Request got = rig.runner.lastRequest();
        QCOMPARE(got.queryValue(u"by"_s), by);
        QVERIFY(got.body.isEmpty());

        // An id that is no runner id goes nowhere.
        for (const QString& id : { u"a/b"_s, QString(), u"../x"_s })
            QCOMPARE(Tasks::result(rig.client->answerApproval(id, approve, by)),
                std::make_optional(std::optional<int>()));
        // Still the single request from before. A slash or ".." would change the path and an empty
        // id would leave a segment blank, so such ids must be stopped before sending, with the
        // same nullopt as a missing key.
        QCOMPARE(rig.runner.requestCount(), 1);

        // No answer at all is a transport failure.
        rig.runner.always("POST", u"/api/v1/approvals/ap_7/"_s + segment, Reply::drop());
        QVERIFY(Tasks::run(rig.client->answerApproval(u"ap_7"_s, approve, by))
                    .threw<TransportFailure>());
    }

    // Takes one client through a good load, three failures and a second good load, so each step
    // relies on the state left by the one before. The signal counts add up over the whole test.
    void costs()
    {
        // The 400 ms limit turns the reply delayed by 2000 ms into a timeout.
        Rig rig(400);
        QSignalSpy costsChanged(rig.client.get(), &RunnerClient::costsChanged);
        QSignalSpy errorChanged(rig.client.get(), &RunnerClient::costsErrorChanged);
        const auto load = [&] { return Tasks::result(rig.client->loadCosts()); };

        rig.setKey("clé");
        const QByteArray two = "{\"projects\":[{\"project_id\":\"p1\",\"name\":\"Tavio\",\"hours\":"
                               "3,\"est_eur\":1.5,"
                               "\"tokens\":{\"total\":900}},{\"hours\":1}]}";
        rig.runner.enqueue("GET", u"/api/v1/costs/by-project"_s, Reply::json(200, two));
        // Holds for the failures below too: it says that the task ran to its end, not that the
        // costs arrived. A failed load shows only in costsError().
        QVERIFY(load());
        QCOMPARE(rig.client->costs().size(), 2);
        // The extra parentheses keep the commas inside the braces from being read as further macro
        // arguments.
        QCOMPARE(rig.client->costs().first(), (ProjectCost { u"p1"_s, u"Tavio"_s, 3, 1.5, 900 }));
        QVERIFY(!rig.client->costsError());
        QCOMPARE(costsChanged.size(), 1);
        // There was no error before this load and there is none after it, so nothing is signalled.
        QCOMPARE(errorChanged.size(), 0);

        // An earlier load's costs stay under each failure.
        const QList<ProjectCost> loaded = rig.client->costs();
        rig.runner.enqueue("GET", u"/api/v1/costs/by-project"_s, Reply::fixed(404, "non"));
        QVERIFY(load());
        // A 404 is a complete answer and has a text of its own, apart from the one for a runner
        // that does not answer.
        QCOMPARE(rig.client->costsError().value_or(QString()),
            u"Ruddo ne connaît pas encore le coût par projet (version à mettre à jour)."_s);
        QCOMPARE(rig.client->costs(), loaded);

        rig.runner.enqueue(
            "GET", u"/api/v1/costs/by-project"_s, Reply::json(200, two).delayed(2000));
        QVERIFY(load());
        QCOMPARE(rig.client->costsError().value_or(QString()), u"Ruddo ne répond pas."_s);
        QCOMPARE(rig.client->costs(), loaded);

        rig.runner.enqueue("GET", u"/api/v1/costs/by-project"_s, Reply::cut(200, two, 20));
        QVERIFY(load());
        QCOMPARE(rig.client->costsError().value_or(QString()), u"Ruddo ne répond pas."_s);
        QCOMPARE(rig.client->costs(), loaded);
        // The three failures left the costs alone, so the count is still the 1 of the first load.
        QCOMPARE(costsChanged.size(), 1);

        rig.runner.enqueue("GET", u"/api/v1/costs/by-project"_s,
            Reply::json(200, QByteArray("{\"projects\":[]}")));
        QVERIFY(load());
        // A valid reply with no projects replaces the old costs, whereas a failure keeps them.
        QVERIFY(rig.client->costs().isEmpty());
        QVERIFY(!rig.client->costsError());
        QCOMPARE(costsChanged.size(), 2);
        // The error changed three times: to the 404 text, to "ne répond pas", and back to none.
        // The broken-off reply repeated the text already set, so it added no signal.
        QCOMPARE(errorChanged.size(), 3);
    }

    void costsWithoutRunner()
    {
        Rig rig;
        rig.setKey("clé");
        rig.runner.always("GET", u"/api/v1/costs/by-project"_s, Reply::drop());
        // A dropped connection ends the load normally and sets the same text as a timeout, whereas
        // answerApproval throws in that case.
        QVERIFY(Tasks::result(rig.client->loadCosts()));
        QCOMPARE(rig.client->costsError().value_or(QString()), u"Ruddo ne répond pas."_s);
    }
};

TAVIO_TEST(RunnerClientTest)
#include "RunnerClientTest.moc"
