/*
 * Drives the upstream for the runner's HTTP API against a local test server that plays back canned
 * replies and records the requests. Each test goes through call(), which waits for the outcome,
 * then compares the text a client would read with the request that was sent. Request counts matter
 * as much as texts: a refused argument or an absent key must leave the server untouched. The tests
 * cover the listing, where the key comes from, the mapping, filtering and capping of replies,
 * argument checks, and failures of the server or the connection.
 */
#include "MCP/ZulkUpstream.h"
#include "MCP/MCPTool.h"
#include "MCPTestSupport.h"
#include "support/HttpServer.h"
#include "support/SecretLog.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace MCPTest;

namespace {

// Lets JSON be written with single quotes. Every one is replaced, so an apostrophe inside a text
// value would break the JSON.
QByteArray quoted(const char* text)
{
    return QByteArray(text).replace('\'', '"');
}

// The upstream over a runner client of its own, at that address, with the key given.
struct Runner {
    // The client is declared before the upstream because members are built in that order and the
    // upstream's constructor takes the client. Swapping the two would pass it an object not yet
    // constructed.
    RunnerClient client;
    ZulkUpstream upstream;

    Runner(const QUrl& base, ZulkUpstream::Key key)
        : client(base, u"/nonexistent/api_key"_s)
        , upstream(client, std::move(key))
    {
    }
    // Allows call() to take a Runner directly, even the temporary from runner(server). That
    // temporary lives until the end of the full expression, and call() waits inside it, so the
    // client outlasts the exchange.
    operator const ZulkUpstream&() const { return upstream; }
};

Runner runner(HttpServer& server, std::optional<QString> key = u"k3y"_s)
{
    // The Runner is built directly in the caller's storage, with no copy or move, so the client
    // given to the upstream is still the member beside it. Passing std::nullopt as the key stands
    // for a runner that is not connected.
    return Runner(server.baseUrl(), [key] { return key; });
}

// Calls a tool and waits for its outcome.
MCPOutcome<QJsonObject> call(
    const ZulkUpstream& upstream, const QString& name, const QJsonObject& arguments = {})
{
    Waiter<QJsonObject> waiter;
    upstream.call(name, arguments, waiter.callback());
    // When no answer arrives, a failure with its own text is returned instead of dereferencing an
    // empty outcome, so the test stops on a readable mismatch.
    if (!waiter.wait())
        return MCPOutcome<QJsonObject>::failed(MessageFailure(u"no answer"_s));
    return *waiter.outcome;
}

// The number serves as both id and priority: project(3, ...) has id p3 and priority 3. The counts
// are fixed, so the mapped progress reads 1/4.
QJsonObject project(int n, const QString& name, const QString& status)
{
    return { { u"id"_s, u"p%1"_s.arg(n) }, { u"name"_s, name }, { u"status"_s, status },
        { u"priority"_s, n }, { u"completed_count"_s, 1 }, { u"subtask_count"_s, 4 } };
}

} // namespace

class ZulkUpstreamTest : public QObject {
    Q_OBJECT
private:
    // Every secret this class handles is watched in the log, test by test.
    std::optional<SecretLog> m_log;

private Q_SLOTS:
    // Qt Test runs init and cleanup around each test function and each data row, so every one gets
    // a new log watcher that ends with it.
    void init() { m_log.emplace(QList<QByteArray> { "k3y" }); }
    void cleanup() { m_log.reset(); }

    void sevenToolsInOrder()
    {
        HttpServer server;
        Waiter<MCPUpstream::Tools> listed;
        runner(server).upstream.tools(listed.callback());
        QVERIFY(listed.wait());
        const MCPUpstream::Tools tools = listed.outcome->value();
        QStringList names, readOnly;
        for (const QJsonObject& tool : tools) {
            names << tool.value(u"name").toString();
            if (tool.value(u"annotations").toObject().value(u"readOnlyHint").toBool())
                readOnly << names.last();
        }
        QCOMPARE(names,
            QStringList({ u"projets"_s, u"projet"_s, u"runs"_s, u"couts"_s, u"approbations"_s,
                u"creer_tache"_s, u"approuver"_s }));
        // The names are collected in listing order, so this requires the first five tools to be
        // marked read-only and the two that write, creer_tache and approuver, not to be.
        QCOMPARE(readOnly, names.mid(0, 5));

        // A tool without arguments still carries an explicit empty properties object and an empty
        // required array.
        QCOMPARE(tools[3].value(u"inputSchema").toObject(),
            object("{'type':'object','properties':{},'required':[]}"));
        const QJsonObject create = tools[5].value(u"inputSchema").toObject();
        QCOMPARE(create.value(u"required").toArray(),
            json("['projet','mission','titre','consigne']").toArray());
        QCOMPARE(create.value(u"properties").toObject().value(u"role").toObject(),
            (QJsonObject { { u"type"_s, u"string"_s },
                { u"description"_s,
                    u"dev, qa, writer, reviewer, architect, devops, marketing (dev par défaut)"_s } }));
        QCOMPARE(tools[6].value(u"inputSchema").toObject().value(u"properties").toObject(),
            (QJsonObject { { u"id"_s,
                               QJsonObject { { u"type"_s, u"string"_s },
                                   { u"description"_s, u"Id de la demande"_s } } },
                { u"accepter"_s,
                    QJsonObject { { u"type"_s, u"boolean"_s },
                        { u"description"_s, u"true pour approuver, false pour refuser"_s } } } }));
        // The definitions are produced locally: listing the tools must not contact the runner,
        // even when a key is present.
        QCOMPARE(server.requestCount(), 0);
    }

    void noKeyNoTools()
    {
        HttpServer server;
        const Runner upstream = runner(server, std::nullopt);
        Waiter<MCPUpstream::Tools> listed;
        upstream.upstream.tools(listed.callback());
        QVERIFY(listed.wait());
        QCOMPARE(listed.outcome->description(), u"zulk n'est pas connecté."_s);
        // Checked before the name: even an unknown tool says not connected.
        QCOMPARE(call(upstream, u"projets"_s).description(), u"zulk n'est pas connecté."_s);
        QCOMPARE(call(upstream, u"inconnu"_s).description(), u"zulk n'est pas connecté."_s);
        QCOMPARE(server.requestCount(), 0);
        // With a key, the same unknown name gets the other message, which shows that the earlier
        // answers came from the key check.
        QCOMPARE(call(runner(server), u"inconnu"_s).description(), u"outil inconnu : inconnu"_s);
    }

    void readKeyFile()
    {
        TempEnv env;
        const QString path = env.path(u"zulk/api_key"_s);
        // A missing file and a file holding only whitespace both count as no key. Otherwise the
        // surrounding whitespace is stripped, so the line break that ends the file does not become
        // part of the key.
        QVERIFY(!ZulkUpstream::readKey(path));
        QVERIFY(env.writeFile(path, " \n\t"));
        QVERIFY(!ZulkUpstream::readKey(path));
        QVERIFY(env.writeFile(path, "  abc123\n"));
        QCOMPARE(ZulkUpstream::readKey(path), std::optional<QString>(u"abc123"_s));
    }

    void developmentKeyHasNoBuiltInValue()
    {
        TempEnv env;
        const QString path = env.path(u"zulk/api_key"_s);
        HttpServer server;
        // The outcome is read without waiting, so this relies on tools() answering before it
        // returns. The waiter is a separate local and keeps the outcome after the temporary Runner
        // is gone.
        const auto listed = [&](const ZulkUpstream::Key& key) {
            Waiter<MCPUpstream::Tools> waiter;
            Runner(server.baseUrl(), key).upstream.tools(waiter.callback());
            return waiter.outcome->ok();
        };
        QVERIFY(!ZulkUpstream::developmentKey(std::nullopt, path)());
        QVERIFY(!listed(ZulkUpstream::developmentKey(std::nullopt, path)));
        QVERIFY(!listed(ZulkUpstream::developmentKey(u""_s, path)));

        // The function is created while the file does not exist yet. Finding the key afterwards
        // proves that the path is read when the function is called, not when it is made.
        const ZulkUpstream::Key fromFile = ZulkUpstream::developmentKey(std::nullopt, path);
        QVERIFY(env.writeFile(path, "runner-key\n"));
        QCOMPARE(fromFile(), std::optional<QString>(u"runner-key"_s)); // read afresh
        // The file holds runner-key at this point, so the result also shows that a given key takes
        // precedence over the file.
        QCOMPARE(
            ZulkUpstream::developmentKey(u"given"_s, path)(), std::optional<QString>(u"given"_s));
        QVERIFY(listed(fromFile));
    }

    void projetsFiltersCapsAndMaps()
    {
        HttpServer server;
        // With the term REFONTE and the status active, two of these entries remain: p1, and the
        // one without an id. Project 2 matches by name but is inactive, and project 3 is active
        // but its name lacks the term.
        QJsonArray projects;
        projects.append(project(1, u"Site refonte 2"_s, u"active"_s));
        projects.append(project(2, u"Refonte logo"_s, u"inactive"_s));
        projects.append(project(3, u"Autre"_s, u"ACTIVE"_s));
        projects.append(
            QJsonObject { { u"name"_s, u"refonte nue"_s }, { u"status"_s, u"active"_s } });
        projects.append(3); // not an object: skipped
        server.always("GET", u"/api/v1/projects"_s,
            HttpServer::Reply::json(200, QJsonObject { { u"projects"_s, projects } }));
        const Runner upstream = runner(server);

        const auto found
            = call(upstream, u"projets"_s, object("{'cherche':'REFONTE','statut':' Active '}"));
        // QJsonObject keeps its keys sorted, hence the alphabetical order in the text. An entry
        // with missing fields is still listed: its priority falls back to 0, its progress to 0/0,
        // and its reference ends after the slash.
        QCOMPARE(resultText(found.value()),
            u"[{\"id\":\"p1\",\"nom\":\"Site refonte "
            u"2\",\"priorite\":1,\"ref\":\"vun:zulk-project/"
            u"p1\",\"statut\":\"active\",\"taches\":\"1/4\"},"
            "{\"id\":\"\",\"nom\":\"refonte nue\",\"priorite\":0,\"ref\":\"vun:zulk-project/\",\"statut\":\"active\",\"taches\":\"0/0\"}]"_s);
        QVERIFY(!isError(found.value()));

        const HttpServer::Request request = server.lastRequest();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer k3y"));
        QCOMPARE(request.header("X-App-Source"), QByteArray("tavio"));

        // A status that only contains the term does not match.
        const auto inactive = call(upstream, u"projets"_s, object("{'statut':'ACTIVE'}"));
        QVERIFY(!resultText(inactive.value()).contains(u"inactive"));
        // Project 3 carries its status in capitals, so finding it shows that letter case is
        // ignored when statuses are compared.
        QVERIFY(resultText(inactive.value()).contains(u"\"p3\""));

        QJsonArray many;
        for (int i = 0; i < 60; ++i)
            many.append(project(i, u"P"_s, u"active"_s));
        // This reply must take over from the earlier one on the same route, or the next call would
        // see the first list again.
        server.always("GET", u"/api/v1/projects"_s,
            HttpServer::Reply::json(200, QJsonObject { { u"projects"_s, many } }));
        const QJsonArray capped
            = QJsonDocument::fromJson(resultText(call(upstream, u"projets"_s).value()).toUtf8())
                  .array();
        // The cap keeps the head of the server's list: of p0 to p59, the entries p0 to p49 remain.
        QCOMPARE(capped.size(), 50);
        QCOMPARE(capped.last().toObject().value(u"id"), u"p49"_s);
    }

    void projetChecksItsIdFirst()
    {
        HttpServer server;
        // The reply holds a prompt on the project and another on a task, and neither may show up
        // in the result. Task t2 has nothing but an id, to exercise the fallbacks for absent
        // fields.
        server.always("GET", u"/api/v1/projects/p-1_a"_s,
            HttpServer::Reply::json(200,
                quoted("{'project':{'id':'p-1_a','name':'Site','status':'active','description':'D',"
                       "'prompt':'secret'},"
                       "'missions':[{'id':'m1','title':'Lot "
                       "1','subtasks':[{'id':'t1','title':'Faire','status':'todo','role':'dev','"
                       "prompt':'x'},{'id':'t2'}]}]}")));
        const Runner upstream = runner(server);
        // The id becomes a segment of the request path, so a missing id, an inner space, a slash
        // with dots and a non-ASCII letter must all be refused before any address is built from
        // them.
        for (const char* bad : { "{}", "{'id':'a b'}", "{'id':'../x'}", "{'id':'é'}" }) {
            QCOMPARE(call(upstream, u"projet"_s, object(bad)).description(),
                u"le serveur a refusé : « id » manque ou n'est pas un id Ruddo"_s);
        }
        QCOMPARE(call(upstream, u"projet"_s, QJsonObject { { u"id"_s, QString(65, u'a') } })
                     .description(),
            u"le serveur a refusé : « id » manque ou n'est pas un id Ruddo"_s);
        // Five refusals have gone by, and none of them reached the server.
        QCOMPARE(server.requestCount(), 0);

        // The spaces around the id are removed before it is checked and used, so the request lands
        // on the p-1_a route registered above.
        const auto result = call(upstream, u"projet"_s, object("{'id':' p-1_a '}"));
        QCOMPARE(resultText(result.value()),
            u"{\"description\":\"D\",\"id\":\"p-1_a\",\"missions\":[{\"id\":\"m1\",\"statut\":\"\","
            u"\"taches\":["
            "{\"id\":\"t1\",\"role\":\"dev\",\"statut\":\"todo\",\"titre\":\"Faire\"},"
            "{\"id\":\"t2\",\"role\":\"\",\"statut\":\"\",\"titre\":\"\"}],\"titre\":\"Lot 1\"}],\"nom\":\"Site\",\"statut\":\"active\"}"_s);
    }

    void runsLimit_data()
    {
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<int>("limit");
        // The limit is held between 1 and 100, and 20 applies when it is absent or not a whole
        // number. So 0 and -5 become 1, 500 becomes 100, and 2.5 is not rounded but replaced by
        // 20.
        QTest::newRow("absent") << QJsonObject {} << 20;
        QTest::newRow("0") << object("{'limite':'0'}") << 1;
        QTest::newRow("-5") << object("{'limite':-5}") << 1;
        QTest::newRow("3 as a number") << object("{'limite':3}") << 3;
        QTest::newRow("500") << object("{'limite':'500'}") << 100;
        // This value does not fit in a 32-bit integer. It must still count as too large and give
        // 100, not be taken for unreadable text and give 20.
        QTest::newRow("huge") << object("{'limite':'99999999999'}") << 100;
        QTest::newRow("abc") << object("{'limite':'abc'}") << 20;
        QTest::newRow("fraction") << object("{'limite':2.5}") << 20;
    }

    void runsLimit()
    {
        QFETCH(QJsonObject, arguments);
        QFETCH(int, limit);
        HttpServer server;
        QJsonArray runs;
        // The server returns 120 runs whatever limit it is asked for, more than the largest limit
        // allowed, so the result has the right size only if the upstream also cuts the list
        // itself.
        for (int i = 0; i < 120; ++i)
            runs.append(QJsonObject { { u"id"_s, i }, { u"extra"_s, u"kept"_s } });
        server.always("GET", u"/api/v1/runs"_s,
            HttpServer::Reply::json(200, QJsonObject { { u"runs"_s, runs } }));
        const auto result = call(runner(server), u"runs"_s, arguments);
        // The bounded value is what gets sent: for an argument of 500 the query says 100, and 100
        // of the 120 runs are then kept.
        QCOMPARE(server.lastRequest().queryValue(u"limit"_s), QString::number(limit));
        const QJsonArray got = QJsonDocument::fromJson(resultText(result.value()).toUtf8()).array();
        QCOMPARE(got.size(), limit);
        // Runs are passed on as received, so a field the upstream does not know is preserved.
        QCOMPARE(got.first().toObject(), object("{'extra':'kept','id':0}"));
    }

    void coutsSortsStablyWithCents()
    {
        HttpServer server;
        // The rows cover a tie at 12.5 between A and D, a project without a cost, hours with three
        // decimals, and hours given as text.
        server.always("GET", u"/api/v1/costs/by-project"_s,
            HttpServer::Reply::json(200,
                quoted("{'month':'2025-03','total':{'est_eur':40.456},'projects':["
                       "{'project_id':'a','name':'A','est_eur':12.5,'hours':3},"
                       "{'project_id':'b','name':'B','hours':1.239},"
                       "{'project_id':'c','name':'C','est_eur':20,'hours':'2'},"
                       "{'project_id':'d','name':'D','est_eur':12.5}]}")));
        const auto result = call(runner(server), u"couts"_s);
        // Costs are sorted from highest to lowest, and A stays ahead of D because ties keep the
        // server's order. Amounts are rounded to two decimals, 40.456 to 40.46 and 1.239 to 1.24.
        // The text '2' is not converted to a number, so those hours count as 0.
        QCOMPARE(resultText(result.value()),
            u"{\"mois\":\"2025-03\",\"projets\":["
            "{\"euros\":20,\"heures\":0,\"nom\":\"C\",\"projet\":\"c\"},"
            "{\"euros\":12.5,\"heures\":3,\"nom\":\"A\",\"projet\":\"a\"},"
            "{\"euros\":12.5,\"heures\":0,\"nom\":\"D\",\"projet\":\"d\"},"
            "{\"euros\":0,\"heures\":1.24,\"nom\":\"B\",\"projet\":\"b\"}],\"total_euros\":40.46}"_s);

        QJsonArray many;
        // Costs rise from 0 to 39, so the order of sorting and cutting is visible: sorting first
        // puts project 39 on top, while cutting to 30 first would leave 29 there.
        for (int i = 0; i < 40; ++i)
            many.append(
                QJsonObject { { u"project_id"_s, QString::number(i) }, { u"est_eur"_s, i } });
        server.always("GET", u"/api/v1/costs/by-project"_s,
            HttpServer::Reply::json(200, QJsonObject { { u"projects"_s, many } }));
        const QJsonObject capped
            = QJsonDocument::fromJson(resultText(call(runner(server), u"couts"_s).value()).toUtf8())
                  .object();
        QCOMPARE(capped.value(u"projets").toArray().size(), 30);
        QCOMPARE(capped.value(u"projets").toArray().first().toObject().value(u"projet"), u"39"_s);
        QCOMPARE(capped.value(u"mois"), u""_s);
        QCOMPARE(capped.value(u"total_euros").toDouble(), 0.0);
    }

    void approbationsPassTheListThrough()
    {
        HttpServer server;
        // The queued replies are used in order, one for each call below. The first shows that
        // nested values and an id with a slash pass through unchanged, the second that a reply
        // without the list gives an empty array, not an error.
        server.enqueue("GET", u"/api/v1/approvals"_s,
            HttpServer::Reply::json(200, quoted("{'approvals':[{'id':'a/1','z':{'b':1}}]}")));
        server.enqueue("GET", u"/api/v1/approvals"_s, HttpServer::Reply::json(200, quoted("{}")));
        const Runner upstream = runner(server);
        QCOMPARE(resultText(call(upstream, u"approbations"_s).value()),
            u"[{\"id\":\"a/1\",\"z\":{\"b\":1}}]"_s);
        QCOMPARE(resultText(call(upstream, u"approbations"_s).value()), u"[]"_s);
    }

    void failingReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        // The body here is valid JSON, so the message shows that the status is judged before the
        // body.
        QTest::newRow("503") << 503 << quoted("{}") << u"le serveur a répondu 503"_s;
        QTest::newRow("401") << 401 << QByteArray() << u"le serveur a répondu 401"_s;
        QTest::newRow("not JSON") << 200 << QByteArray("ok") << u"réponse illisible"_s;
        // An array is valid JSON too, but the upstream expects an object at the top level and
        // treats anything else as unreadable.
        QTest::newRow("array") << 200 << quoted("[]") << u"réponse illisible"_s;
    }

    void failingReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        HttpServer server;
        // With the method and path left empty, this reply serves the GET tools as well as the POST
        // made below.
        server.always({}, {}, HttpServer::Reply::fixed(status, body, "application/json"));
        const Runner upstream = runner(server);
        for (const QString& tool : { u"projets"_s, u"runs"_s, u"couts"_s, u"approbations"_s })
            QCOMPARE(call(upstream, tool).description(), error);
        // These arguments have to be complete and valid, otherwise the local checks would answer
        // and the server's reply would never be examined.
        const auto created = call(upstream, u"creer_tache"_s,
            object("{'projet':'p1','mission':'m1','titre':'T','consigne':'C'}"));
        QCOMPARE(created.description(), error);
    }

    void creerTache()
    {
        HttpServer server;
        // The two replies differ in status and content: 201 with a numeric id, then 200 without
        // one. Both count as a successful creation.
        server.enqueue("POST", u"/api/v1/projects/p1/missions/m-2/subtasks"_s,
            HttpServer::Reply::json(201, quoted("{'id':77}")));
        server.enqueue("POST", u"/api/v1/projects/p1/missions/m-2/subtasks"_s,
            HttpServer::Reply::json(200, quoted("{'ok':true}")));
        const Runner upstream = runner(server);

        const auto created = call(upstream, u"creer_tache"_s,
            object("{'projet':'p1','mission':'m-2','titre':' Corriger le bug "
                   "','consigne':'Lire\\nle log'}"));
        QCOMPARE(resultText(created.value()),
            u"Tâche ajoutée (id 77). Ruddo la lancera avec le projet."_s);
        const HttpServer::Request request = server.lastRequest();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer k3y"));
        // The title is trimmed and also sent as the description, the consigne travels as the
        // prompt with its line break intact, and the role falls back to dev when not given.
        QCOMPARE(request.json().object(),
            object("{'title':'Corriger le bug','description':'Corriger le bug','prompt':'Lire\\nle "
                   "log','role':'dev'}"));

        const auto noId = call(upstream, u"creer_tache"_s,
            object("{'projet':'p1','mission':'m-2','titre':'T','consigne':'C','role':'qa'}"));
        // A reply without an id does not turn the creation into a failure, since the task was
        // accepted: a question mark takes the id's place.
        QCOMPARE(
            resultText(noId.value()), u"Tâche ajoutée (id ?). Ruddo la lancera avec le projet."_s);
        QCOMPARE(server.lastRequest().json().object().value(u"role"), u"qa"_s);
        QCOMPARE(server.requestCount(), 2);
    }

    void creerTacheValidatesBeforeSending_data()
    {
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<QString>("error");
        const QString prefix = u"le serveur a refusé : "_s;
        // Roles are compared exactly, so Dev is refused although dev is a known role.
        QTest::newRow("role in capitals")
            << object("{'projet':'p1','mission':'m1','titre':'T','consigne':'C','role':'Dev'}")
            << prefix + u"rôle inconnu : Dev"_s;
        // Everything else is missing here, yet the role is the problem reported, which fixes its
        // check ahead of the others.
        QTest::newRow("role checked first")
            << object("{'role':'chef'}") << prefix + u"rôle inconnu : chef"_s;
        // A text made only of spaces counts as missing.
        QTest::newRow("no consigne")
            << object("{'projet':'p1','mission':'m1','titre':'T','consigne':'  '}")
            << prefix + u"titre et consigne sont requis"_s;
        QTest::newRow("no titre") << object("{'projet':'p1','mission':'m1','consigne':'C'}")
                                  << prefix + u"titre et consigne sont requis"_s;
        // Both ids are malformed, so this row also fixes that projet is reported before mission.
        QTest::newRow("bad projet")
            << object("{'projet':'p/1','mission':'m 1','titre':'T','consigne':'C'}")
            << prefix + u"« projet » manque ou n'est pas un id Ruddo"_s;
        QTest::newRow("mission with a space")
            << object("{'projet':'p1','mission':'m 1','titre':'T','consigne':'C'}")
            << prefix + u"« mission » manque ou n'est pas un id Ruddo"_s;
    }

    void creerTacheValidatesBeforeSending()
    {
        QFETCH(QJsonObject, arguments);
        QFETCH(QString, error);
        HttpServer server;
        // The server would accept anything, so a check that let bad arguments through would show
        // up as a success and as a counted request.
        server.always({}, {}, HttpServer::Reply::json(200, quoted("{'id':1}")));
        QCOMPARE(call(runner(server), u"creer_tache"_s, arguments).description(), error);
        QCOMPARE(server.requestCount(), 0);
    }

    void approuver_data()
    {
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        QTest::newRow("true") << object("{'id':'r1','accepter':true}")
                              << u"/api/v1/approvals/r1/approve"_s << u"Approuvé."_s;
        QTest::newRow("false") << object("{'id':'r1','accepter':false}")
                               << u"/api/v1/approvals/r1/reject"_s << u"Refusé."_s;
        // Besides the boolean, the word true in lower case approves, with surrounding spaces
        // ignored. The other values tried here, and a missing one, lead to a rejection, so
        // approval needs an unmistakable yes.
        QTest::newRow("text true") << object("{'id':'r1','accepter':' true '}")
                                   << u"/api/v1/approvals/r1/approve"_s << u"Approuvé."_s;
        QTest::newRow("text yes") << object("{'id':'r1','accepter':'yes'}")
                                  << u"/api/v1/approvals/r1/reject"_s << u"Refusé."_s;
        QTest::newRow("text True") << object("{'id':'r1','accepter':'True'}")
                                   << u"/api/v1/approvals/r1/reject"_s << u"Refusé."_s;
        QTest::newRow("missing") << object("{'id':'r1'}") << u"/api/v1/approvals/r1/reject"_s
                                 << u"Refusé."_s;
    }

    void approuver()
    {
        QFETCH(QJsonObject, arguments);
        QFETCH(QString, path);
        QFETCH(QString, text);
        HttpServer server;
        // A 204 has no body, so approving or rejecting must succeed on the status alone, without
        // trying to read JSON as the listing tools do.
        server.always("POST", path, HttpServer::Reply::fixed(204));
        const auto result = call(runner(server), u"approuver"_s, arguments);
        QCOMPARE(resultText(result.value()), text);
        const HttpServer::Request request = server.lastRequest();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.queryValue(u"by"_s), u"tavio"_s);
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer k3y"));
        QCOMPARE(request.header("X-App-Source"), QByteArray("tavio"));
    }

    void approuverFailures()
    {
        HttpServer server;
        // The body claims success while the status says 404, and the status must win.
        server.always({}, {}, HttpServer::Reply::fixed(404, quoted("{'ok':true}")));
        const Runner upstream = runner(server);
        QCOMPARE(
            call(upstream, u"approuver"_s, object("{'id':'r1','accepter':true}")).description(),
            u"le serveur a répondu 404"_s);
        QCOMPARE(server.requestCount(), 1);
        QCOMPARE(
            call(upstream, u"approuver"_s, object("{'id':'r 1','accepter':true}")).description(),
            u"le serveur a refusé : « id » manque ou n'est pas un id Ruddo"_s);
        // The count is still 1: the id with a space was refused locally, before a second request.
        QCOMPARE(server.requestCount(), 1);
    }

    void baseWithAPathResolvesTwoWays()
    {
        HttpServer server;
        server.always({}, {}, HttpServer::Reply::json(200, quoted("{'approvals':[]}")));
        const Runner upstream(
            server.url(u"/runner"_s), [] { return std::optional<QString>(u"k"_s); });
        call(upstream, u"approbations"_s);
        // With the base at /runner, the listing request starts again from the root of the host and
        // loses that prefix, while the approval below is appended to the base and keeps it. A
        // change to how addresses are built must keep both forms.
        QCOMPARE(server.lastRequest().path, u"/api/v1/approvals"_s);
        call(upstream, u"approuver"_s, object("{'id':'r1','accepter':true}"));
        QCOMPARE(server.lastRequest().path, u"/runner/api/v1/approvals/r1/approve"_s);
    }

    // The key stays with the runner: a redirect to another server is the runner's answer.
    void redirectElsewhereIsAnAnswer()
    {
        HttpServer server;
        HttpServer elsewhere;
        // The other server holds a perfectly valid answer, so following the redirect would look
        // like a success instead of the expected 302.
        elsewhere.setDefaultReply(HttpServer::Reply::json(200, quoted("{'projects':[]}")));
        server.always({}, {},
            HttpServer::Reply::fixed(302).withHeader(
                "Location", elsewhere.url(u"/api/v1/projects"_s).toEncoded()));
        const Runner upstream = runner(server);
        QCOMPARE(call(upstream, u"projets"_s).description(), u"le serveur a répondu 302"_s);
        QCOMPARE(
            call(upstream, u"approuver"_s, object("{'id':'r1','accepter':true}")).description(),
            u"le serveur a répondu 302"_s);
        QCOMPARE(server.requestCount(), 2);
        // Neither the GET nor the POST may reach the second server, which would otherwise receive
        // a request meant for the runner.
        QCOMPARE(elsewhere.requestCount(), 0);
    }

    void runnerDown()
    {
        QUrl base;
        {
            // The server lives only inside this block. Once it is destroyed, nothing listens at
            // the saved address and the connection is refused.
            HttpServer gone;
            base = gone.baseUrl();
        }
        const Runner upstream(base, [] { return std::optional<QString>(u"k"_s); });
        const auto result = call(upstream, u"couts"_s);
        QVERIFY(!result.ok());
        // A connection that fails is kept apart from an answer the upstream gives itself, so
        // upstreamError() must be false here even though the outcome is a failure.
        QVERIFY(!result.upstreamError());
        QCOMPARE(result.description(), u"Connexion refusée : le serveur ne répond pas."_s);
    }
};

TAVIO_TEST(ZulkUpstreamTest)
#include "ZulkUpstreamTest.moc"
