/*
 * Sends JSON-RPC bytes to an MCPHub through run() or start() and checks what comes out: the reply
 * bytes, the log entries, the questions put to the person and the calls that reach two fake
 * upstreams. The fixture owns the upstreams, rules, grants, confirmer, log and clock; the hub is
 * wired to them once, and tests then change them to set up a case. init() must run first, because
 * it fills that state and builds the hub. The data-driven tests cover message shapes, version
 * negotiation and call outcomes, the others tool listing, refreshing and calls that overlap.
 */
#include "MCP/MCPHub.h"

#include "FakeUpstream.h"
#include "MCPTestSupport.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;
using namespace MCPFakes;

namespace {

// Lets JSON be written without escaped quotes: {'id':1} becomes {"id":1}. Every apostrophe is
// replaced, so a text that must keep one cannot pass through here.
QByteArray single(const char* text)
{
    QByteArray bytes(text);
    bytes.replace('\'', '"');
    return bytes;
}

// Invalid JSON, a top-level array and the "<unfinished>" marker of run() all give an empty object,
// so the lookups that follow yield default values instead of crashing.
QJsonObject parse(const QByteArray& reply)
{
    return QJsonDocument::fromJson(reply).object();
}

// The id is fixed at 9, which outcomes() and unserialisableResult() expect back in the reply.
QByteArray callBody(const QString& tool, const QJsonObject& arguments = {})
{
    const QJsonObject request { { u"jsonrpc"_s, u"2.0"_s }, { u"id"_s, 9 },
        { u"method"_s, u"tools/call"_s },
        { u"params"_s, QJsonObject { { u"name"_s, tool }, { u"arguments"_s, arguments } } } };
    return QJsonDocument(request).toJson(QJsonDocument::Compact);
}

// Keeps the order of the reply, so comparing with a QStringList checks the order of the tools as
// well. A reply without a tools array gives an empty list.
QStringList listedNames(const QByteArray& reply)
{
    QStringList names;
    for (const QJsonValue& tool :
        parse(reply).value(u"result").toObject().value(u"tools").toArray())
        names.append(tool.toObject().value(u"name").toString());
    return names;
}

} // namespace

// QTest runs the private slots as tests; a slot ending in _data fills the table for the slot of
// the same name without that ending. The class is defined in a .cpp file, so its .moc has to be
// included at the end.
class MCPHubTest : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeUpstream> m_fake;
    std::shared_ptr<FakeUpstream> m_other;
    MCPRules m_rules;
    FakeConfirm m_confirm;
    QSet<MCPGrant> m_grants;
    QList<MCPLogEntry> m_log;
    TestClock m_clock;
    // Declared last so that it is destroyed first: its callbacks use the members above, which must
    // outlive it.
    std::unique_ptr<MCPHub> m_hub;

    void makeHub()
    {
        // The rules and grants are looked up through this at the time the hub asks, not copied
        // here, so a test can edit m_rules or m_grants after init() without building a new hub.
        m_hub = std::make_unique<MCPHub>(
            MCPHub::Upstreams { m_fake, m_other }, [this] { return m_rules; }, m_confirm.function(),
            m_clock, [this](const MCPGrant& grant) { return m_grants.contains(grant); },
            [this](const MCPLogEntry& entry) { m_log.append(entry); });
    }

    // The default client is the one init() registers. Sends one body and waits for its end; tests
    // that need a call still in progress use start() directly.
    QByteArray run(const QByteArray& body, const QString& client = u"agent"_s)
    {
        const Pending pending = start(*m_hub, body, client);
        // The marker equals no expected reply, so a call that never ends shows up as a plain
        // mismatch in a byte comparison.
        if (!pending.wait())
            return "<unfinished>";
        return pending.reply();
    }

private Q_SLOTS:
    // QTest calls this before each test function and before each data row, so rules, answers and
    // log entries of one row do not reach the next. The clock is not reset, so tests compare with
    // m_clock.now() or with a difference, not with a fixed time.
    void init()
    {
        // The boolean is the read-only hint. With no rule set, it decides whether a call goes
        // straight through (lire) or needs a yes from the person (ecrire). Clients see the names
        // with the upstream in front, such as fake_lire.
        m_fake = std::make_shared<FakeUpstream>(u"fake"_s,
            MCPUpstream::Tools { tool(u"lire"_s, true, u"Lit."_s), tool(u"ecrire"_s, false) });
        m_other = std::make_shared<FakeUpstream>(
            u"autre"_s, MCPUpstream::Tools { tool(u"voir"_s, true) });
        m_other->later = true;
        m_rules = {};
        // An empty entry makes agent a known client without rules. A client with no entry at all
        // is refused, even for a read-only tool.
        m_rules.clients.insert(u"agent"_s, {});
        // Reset before makeHub(), which takes the confirm function from this object.
        m_confirm = {};
        m_grants.clear();
        m_log.clear();
        makeHub();
    }

    void shapes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("reply"); // "<none>" for no reply

        // The id is inserted as raw JSON text, so a text id must bring its own quotes: "\"x\""
        // gives "id":"x", while "null" gives a bare null.
        const auto error = [](const char* id, int code, const char* message) {
            return "{\"jsonrpc\":\"2.0\",\"id\":" + QByteArray(id) + ",\"error\":{\"code\":"
                + QByteArray::number(code) + ",\"message\":\"" + QByteArray(message) + "\"}}";
        };
        // A lone 3 counts as a parse error (-32700), not as an invalid request (-32600).
        QTest::newRow("bare number") << QByteArray("3") << error("null", -32700, "Parse error");
        QTest::newRow("not JSON") << QByteArray("{nope") << error("null", -32700, "Parse error");
        QTest::newRow("empty") << QByteArray() << error("null", -32700, "Parse error");
        // An array is refused as a whole with one error. Its id is null, although the message
        // inside carries id 1.
        QTest::newRow("batch") << single("[{'jsonrpc':'2.0','method':'ping','id':1}]")
                               << error("null", -32600, "Invalid Request");
        QTest::newRow("wrong version") << single("{'jsonrpc':'1.0','method':'ping','id':7}")
                                       << error("7", -32600, "Invalid Request");
        QTest::newRow("method not a text") << single("{'jsonrpc':'2.0','method':1,'id':'x'}")
                                           << error("\"x\"", -32600, "Invalid Request");
        // With no usable version or method the message does not count as a notification, so it is
        // answered, with a null id.
        QTest::newRow("invalid without id")
            << single("{'jsonrpc':'2.0'}") << error("null", -32600, "Invalid Request");
        QTest::newRow("notification")
            << single("{'jsonrpc':'2.0','method':'notifications/initialized'}")
            << QByteArray("<none>");
        // A missing id alone makes a notification: even a method that would have a result gets no
        // reply.
        QTest::newRow("notification of a known method")
            << single("{'jsonrpc':'2.0','method':'tools/list'}") << QByteArray("<none>");
        // Same method as in the notification row, but the id makes it a request, and as a request
        // it is unknown.
        QTest::newRow("unknown method")
            << single("{'jsonrpc':'2.0','method':'notifications/initialized','id':1}")
            << error("1", -32601, "Method not found: notifications/initialized");
        QTest::newRow("ping") << single("{'jsonrpc':'2.0','id':'a','method':'ping'}")
                              << single("{'jsonrpc':'2.0','id':'a','result':{}}");
        // An id that is present but null still makes a request; only a missing id silences the
        // reply.
        QTest::newRow("null id answered") << single("{'jsonrpc':'2.0','method':'ping','id':null}")
                                          << single("{'jsonrpc':'2.0','id':null,'result':{}}");
        // Ids must return character for character. Passing through a double, 1.0 could come back
        // as 1.
        QTest::newRow("id 1.0 as sent") << single("{'jsonrpc':'2.0','method':'ping','id':1.0}")
                                        << single("{'jsonrpc':'2.0','id':1.0,'result':{}}");
        // A double holds integers exactly only up to 2^53, so this id would lose its last digits
        // if it were parsed and written again.
        QTest::newRow("id past 2^53 as sent")
            << single("{'jsonrpc':'2.0','method':'ping','id':12345678901234567891}")
            << single("{'jsonrpc':'2.0','id':12345678901234567891,'result':{}}");
        // The ] inside the text 'x]' must not end the array, and the spaces within the value are
        // kept while those around it are dropped.
        QTest::newRow("structured id as sent")
            << single("{ 'id' : {'b': [1, 'x]'] } , 'jsonrpc':'2.0','method':'ping'}")
            << single("{'jsonrpc':'2.0','id':{'b': [1, 'x]'] },'result':{}}");
        QTest::newRow("escaped id key, last id wins")
            << single("{'jsonrpc':'2.0','id':1,'method':'ping','\\u0069d':2e0}")
            << single("{'jsonrpc':'2.0','id':2e0,'result':{}}");
        // A name that is not a text, here 4, is treated like a missing one.
        QTest::newRow("call without a name")
            << single("{'jsonrpc':'2.0','id':3,'method':'tools/call','params':{'name':4}}")
            << error("3", -32602, "tools/call requires a name");
        // An unknown tool is a protocol error, unlike a refused or failed call, which outcomes()
        // expects as a result with isError set.
        QTest::newRow("call of an unknown tool")
            << single("{'jsonrpc':'2.0','id':3,'method':'tools/call','params':{'name':'x_y'}}")
            << error("3", -32602, "Unknown tool: x_y");
    }

    void shapes()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, reply);
        // Compares bytes, not parsed objects, so the order of the keys and the spelling of the id
        // count too.
        QCOMPARE(run(body), reply);
    }

    void initialize_data()
    {
        QTest::addColumn<QByteArray>("params");
        QTest::addColumn<QString>("version");
        QTest::newRow("known older revision")
            << QByteArray(single("{'protocolVersion':'2025-06-18'}")) << u"2025-06-18"_s;
        QTest::newRow("oldest") << QByteArray(single("{'protocolVersion':'2024-11-05'}"))
                                << u"2024-11-05"_s;
        // A revision the hub does not know is answered with 2025-11-25 rather than an error; the
        // rows below expect the same for a value of the wrong type or none.
        QTest::newRow("unknown revision")
            << QByteArray(single("{'protocolVersion':'2099-01-01'}")) << u"2025-11-25"_s;
        QTest::newRow("number") << QByteArray(single("{'protocolVersion':20250618}"))
                                << u"2025-11-25"_s;
        QTest::newRow("params not an object")
            << QByteArray(single("['2025-06-18']")) << u"2025-11-25"_s;
        // Empty stands for leaving the params member out of the request, see the body built in
        // initialize().
        QTest::newRow("no params") << QByteArray() << u"2025-11-25"_s;
    }

    void initialize()
    {
        QFETCH(QByteArray, params);
        QFETCH(QString, version);
        // The closing brace is added last, so params can be slipped in before it: no params gives
        // {"jsonrpc":"2.0","id":1,"method":"initialize"}.
        const QByteArray body = single("{'jsonrpc':'2.0','id':1,'method':'initialize'")
            + (params.isEmpty() ? QByteArray() : ",\"params\":" + params) + "}";
        const QJsonObject result = parse(run(body)).value(u"result").toObject();
        QCOMPARE(result.value(u"protocolVersion").toString(), version);
        // Compares whole objects, so an added capability or server field fails the test until it
        // is written here.
        QCOMPARE(result.value(u"capabilities").toObject(),
            MCPTest::object("{'tools':{'listChanged':false}}"));
        QCOMPARE(result.value(u"serverInfo").toObject(),
            MCPTest::object("{'name':'tavio','title':'Tavio','version':'1'}"));
        QCOMPARE(result.value(u"instructions").toString(), MCPHub::instructions());
        QVERIFY(MCPHub::instructions().contains(u"d\u2019Ruddo (zulk_*)"_s));
        QVERIFY(MCPHub::instructions().contains(u"vun:<sorte>/<id>"_s));
    }

    void outcomes_data()
    {
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("isError");
        QTest::addColumn<QString>("text");
        // The decision as logged: allow, deny, session, or ask: followed by how the question
        // ended.
        QTest::addColumn<QString>("decision");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error"); // empty: none
        QTest::addColumn<int>("asks");

        // Ends each refusal, whether by rule, by the person or by timeout, but not the message of
        // an upstream that failed.
        const QString tail = u". Ne relance pas cet appel sans qu'on te le demande."_s;
        const QString byRule = u"Refusé : les règles de Tavio l'interdisent"_s + tail;
        QTest::newRow("read-only, no rule") << u"agent"_s << u"fake_lire"_s << QString() << false
                                            << u"fait"_s << u"allow"_s << true << QString() << 0;
        QTest::newRow("tool ruled deny") << u"agent"_s << u"fake_lire"_s << u"tool deny"_s << true
                                         << byRule << u"deny"_s << false << QString() << 0;
        QTest::newRow("upstream ruled deny")
            << u"agent"_s << u"fake_lire"_s << u"upstream deny"_s << true << byRule << u"deny"_s
            << false << QString() << 0;
        // Both rules are set at once. The tool rule wins, and it also spares the question that
        // ecrire would otherwise need.
        QTest::newRow("tool rule beats upstream rule")
            << u"agent"_s << u"fake_ecrire"_s << u"upstream deny, tool allow"_s << false
            << u"fait"_s << u"allow"_s << true << QString() << 0;
        QTest::newRow("unknown client") << u"inconnu"_s << u"fake_lire"_s << QString() << true
                                        << byRule << u"deny"_s << false << QString() << 0;
        // No branch in outcomes() handles "yes": it is how the fake confirmer answers by default.
        QTest::newRow("ask, yes") << u"agent"_s << u"fake_ecrire"_s << u"yes"_s << false
                                  << u"fait"_s << u"ask:yes"_s << true << QString() << 1;
        QTest::newRow("ask, no") << u"agent"_s << u"fake_ecrire"_s << u"no"_s << true
                                 << u"Refusé : la personne a refusé"_s + tail << u"ask:no"_s
                                 << false << QString() << 1;
        QTest::newRow("ask, nobody answers") << u"agent"_s << u"fake_ecrire"_s << u"hold"_s << true
                                             << u"Refusé : personne n'a répondu à temps"_s + tail
                                             << u"ask:timeout"_s << false << QString() << 1;
        // A grant for this client and tool replaces the question, hence no asks.
        QTest::newRow("session grant") << u"agent"_s << u"fake_ecrire"_s << u"session"_s << false
                                       << u"fait"_s << u"session"_s << true << QString() << 0;
        QTest::newRow("tool ruled ask, read-only")
            << u"agent"_s << u"fake_lire"_s << u"tool ask, yes"_s << false << u"fait"_s
            << u"ask:yes"_s << true << QString() << 1;
        // The decision stays allow because the call was let through; the failure shows in ok and
        // error.
        QTest::newRow("upstream fails")
            << u"agent"_s << u"fake_lire"_s << u"fails"_s << true
            << u"fake n'a pas pu répondre : "_s + MCPUpstreamError::http(500).description()
            << u"allow"_s << false << MCPUpstreamError::http(500).description() << 0;
        // An exception thrown before any outcome is returned must end like a failed outcome, with
        // a reply and a log entry.
        QTest::newRow("upstream throws at once")
            << u"agent"_s << u"fake_lire"_s << u"throws"_s << true
            << u"fake n'a pas pu répondre : "_s + MCPUpstreamError::badResponse().description()
            << u"allow"_s << false << MCPUpstreamError::badResponse().description() << 0;
        // The upstream did answer, so its text goes through unchanged and no error is logged, yet
        // ok is false.
        QTest::newRow("isError passed through")
            << u"agent"_s << u"fake_lire"_s << u"isError"_s << true << u"cassé"_s << u"allow"_s
            << false << QString() << 0;
        // Only a real boolean marks an error: the text "true" leaves the call a success.
        QTest::newRow("isError not a boolean is success")
            << u"agent"_s << u"fake_lire"_s << u"isError text"_s << false << u"drôle"_s
            << u"allow"_s << true << QString() << 0;
    }

    void outcomes()
    {
        QFETCH(QString, client);
        QFETCH(QString, tool);
        QFETCH(QString, setup);
        QFETCH(bool, isError);
        QFETCH(QString, text);
        QFETCH(QString, decision);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        QFETCH(int, asks);

        // The setup is always applied to agent, also in the row where inconnu calls. The reference
        // stays valid because no client is added below.
        MCPRules::Client& rules = m_rules.clients[u"agent"_s];
        if (setup == u"tool deny")
            rules.tools.insert(tool, MCPDecision::deny);
        // A setup can match two branches: "upstream deny, tool allow" starts with one and ends
        // with the other, so both rules are set.
        if (setup.startsWith(u"upstream deny"_s))
            rules.upstreams.insert(u"fake"_s, MCPDecision::deny);
        if (setup.endsWith(u"tool allow"_s))
            rules.tools.insert(tool, MCPDecision::allow);
        if (setup.startsWith(u"tool ask"_s))
            rules.tools.insert(tool, MCPDecision::ask);
        if (setup == u"no")
            m_confirm.mode = FakeConfirm::Mode::no;
        if (setup == u"hold") {
            m_confirm.mode = FakeConfirm::Mode::hold;
            // Shortens the wait for an answer that never comes, so the row ends soon.
            m_rules.askSeconds = 1;
        }
        if (setup == u"session")
            m_grants.insert({ u"agent"_s, tool });
        if (setup == u"fails")
            m_fake->answer = [](const QString&, const QJsonObject&) {
                return MCPOutcome<QJsonObject>::failed(MCPUpstreamError::http(500));
            };
        // The return type is spelled out because a body that only throws would be deduced as void.
        if (setup == u"throws")
            m_fake->answer = [](const QString&, const QJsonObject&) -> MCPOutcome<QJsonObject> {
                throw MCPUpstreamError::badResponse();
            };
        if (setup == u"isError")
            m_fake->answer = [](const QString&, const QJsonObject&) {
                return MCPOutcome<QJsonObject>(mcpText(u"cassé"_s, true));
            };
        if (setup == u"isError text")
            m_fake->answer = [](const QString&, const QJsonObject&) {
                QJsonObject result = mcpText(u"drôle"_s);
                // Replaces the boolean isError with a text.
                result.insert(u"isError"_s, u"true"_s);
                return MCPOutcome<QJsonObject>(result);
            };

        const QJsonObject arguments { { u"b"_s, 2 }, { u"a"_s, u"x"_s } };
        const QJsonObject reply = parse(run(callBody(tool, arguments), client));
        QCOMPARE(reply.value(u"id").toInt(), 9);
        const QJsonObject result = reply.value(u"result").toObject();
        QCOMPARE(MCPTest::isError(result), isError);
        QCOMPARE(MCPTest::resultText(result), text);

        // One call writes one entry, whether it is refused, fails or succeeds.
        QCOMPARE(m_log.size(), 1);
        const MCPLogEntry& entry = m_log.first();
        QCOMPARE(entry.client, client);
        QCOMPARE(entry.tool, tool);
        QCOMPARE(entry.decision, decision);
        QCOMPARE(entry.ok, ok);
        QCOMPARE(entry.error.value_or(QString()), error);
        QCOMPARE(entry.at, m_clock.now());

        QCOMPARE(m_confirm.asks.size(), asks);
        // Only agent gets as far as a question in these rows, so its name can be fixed here.
        if (asks) {
            QCOMPARE(m_confirm.asks.first(),
                (MCPAsk { u"agent"_s, tool, mcpSummary(arguments, mcpSummaryLimit) }));
        }
        // Only a question that times out is taken back; an answered one is already closed.
        QCOMPARE(m_confirm.withdrawn, setup == u"hold" ? 1 : 0);
        // True for allow, ask:yes and session. The rows with a failing upstream count as reached,
        // since the fake records the call before its answer goes wrong.
        const bool reached = !decision.startsWith(u"deny"_s) && decision != u"ask:no"
            && decision != u"ask:timeout";
        QCOMPARE(m_fake->calls.size(), reached ? 1 : 0);
        if (reached) {
            // Drops the five characters of "fake_": the upstream gets its own name, lire for
            // fake_lire. This works because every row calls a tool of fake.
            QCOMPARE(m_fake->calls.first().first, tool.mid(5));
            QCOMPARE(m_fake->calls.first().second, arguments);
        }
    }

    // The time waiting for the person counts in the call's duration.
    void durationIncludesTheWait()
    {
        m_confirm.mode = FakeConfirm::Mode::hold;
        const Pending pending = start(*m_hub, callBody(u"fake_ecrire"_s), u"agent"_s);
        // The clock may move only once the question is open; the hub has then taken its start
        // time.
        QVERIFY(QTest::qWaitFor([&] { return m_confirm.held.size() == 1; }, 3000));
        m_clock.advance(1234);
        m_confirm.held.first()(true);
        QVERIFY(pending.wait());
        QCOMPARE(m_log.first().ms, 1234);
        // A late answer after the decision changes nothing.
        m_confirm.held.first()(false);
        // Gives queued events a chance to run, so a second entry would have time to appear.
        QTest::qWait(10);
        QCOMPARE(m_log.size(), 1);
    }

    void listing()
    {
        m_rules.clients[u"agent"_s].tools.insert(u"fake_ecrire"_s, MCPDecision::deny);
        m_rules.clients.insert(u"asker"_s, {});
        m_rules.clients[u"asker"_s].upstreams.insert(u"autre"_s, MCPDecision::deny);
        const QByteArray list = single("{'jsonrpc':'2.0','id':1,'method':'tools/list'}");

        // Tools come in the order of the upstreams, then in the order each upstream lists them.
        QCOMPARE(listedNames(run(list)), (QStringList { u"fake_lire"_s, u"autre_voir"_s }));
        QCOMPARE(
            listedNames(run(list, u"asker"_s)), (QStringList { u"fake_lire"_s, u"fake_ecrire"_s }));
        QCOMPARE(listedNames(run(list, u"inconnu"_s)), QStringList());
        // The wire object is the upstream's, renamed.
        const QJsonArray tools
            = parse(run(list)).value(u"result").toObject().value(u"tools").toArray();
        QJsonObject expected = tool(u"lire"_s, true, u"Lit."_s);
        expected.insert(u"name"_s, u"fake_lire"_s);
        QCOMPARE(tools.first().toObject(), expected);
        // Every listing asks every upstream whose tools may change.
        QCOMPARE(m_fake->listings, 4);
        // The list was requested four times: twice for agent, once for asker and once for inconnu.
        // A client that may see nothing still causes a round.
        QCOMPARE(m_other->listings, 4);

        // A tool hidden by a deny rule is still refused, and logged, when called by name.
        const QJsonObject result
            = parse(run(callBody(u"fake_ecrire"_s))).value(u"result").toObject();
        QVERIFY(MCPTest::isError(result));
        QCOMPARE(m_log.last().decision, u"deny"_s);
    }

    void refreshCarriesOverFailures()
    {
        m_other->list.reset(); // fails from the start: contributes nothing
        m_fake->list->append(QJsonObject { { u"name"_s, 3 } }); // skipped
        m_fake->list->append(QJsonObject { { u"name"_s, u"sans_indice"_s } }); // not read-only
        // The continuation writes to locals through references, so this must not return before it
        // has run.
        const auto infos = [this](bool refresh) {
            QList<MCPToolInfo> result;
            bool done = false;
            m_hub->toolInfos(refresh).then([&](const QList<MCPToolInfo>& list) {
                result = list;
                done = true;
            });
            // Aborts rather than returns, because a continuation running later would write to
            // locals that are gone.
            if (!QTest::qWaitFor([&] { return done; }, 3000))
                qFatal("toolInfos did not finish");
            return result;
        };
        const QList<MCPToolInfo> first = infos(false);
        // A tool without a hint is taken as not read-only, so it needs a question by default.
        QCOMPARE(first,
            (QList<MCPToolInfo> { { u"fake_lire"_s, u"fake"_s, true, u"Lit."_s },
                { u"fake_ecrire"_s, u"fake"_s, false, QString() },
                { u"fake_sans_indice"_s, u"fake"_s, false, QString() } }));
        QCOMPARE(first.first().id(), u"fake_lire"_s);
        QCOMPARE(m_fake->listings, 1);
        infos(false); // known: no refresh
        QCOMPARE(m_fake->listings, 1);

        m_other->list = MCPUpstream::Tools { tool(u"voir"_s, true) };
        // Three tools of fake plus voir, which now contributes for the first time.
        QCOMPARE(infos(true).size(), 4);
        // Both fail now: the last known tools stay, in their order.
        m_fake->list.reset();
        m_other->list.reset();
        const QList<MCPToolInfo> kept = infos(true);
        QCOMPARE(kept.size(), 4);
        QCOMPARE(kept.last().name, u"autre_voir"_s);
        // They can still be called.
        QCOMPARE(
            MCPTest::resultText(parse(run(callBody(u"autre_voir"_s))).value(u"result").toObject()),
            u"fait"_s);
        // A list that comes back replaces what was kept.
        m_fake->list = MCPUpstream::Tools { tool(u"neuf"_s, true) };
        QCOMPARE(infos(true).first().name, u"fake_neuf"_s);
        // fake_neuf replaces the three tools of fake, while autre still fails and keeps
        // autre_voir: 1 + 1.
        QCOMPARE(infos(false).size(), 2);
    }

    // A fixed list is asked for until it comes, then never again; the others at every
    // listing. What is listed still follows the rules and the lists of the moment.
    void listingAsksOnlyWhatMayChange()
    {
        m_fake->fixed = true;
        m_fake->list.reset();
        const QByteArray list = single("{'jsonrpc':'2.0','id':1,'method':'tools/list'}");
        // The fixed list has failed so far, so it must be asked for again at the next listing.
        QCOMPARE(listedNames(run(list)), QStringList { u"autre_voir"_s });
        m_fake->list = MCPUpstream::Tools { tool(u"lire"_s, true) };
        QCOMPARE(listedNames(run(list)), (QStringList { u"fake_lire"_s, u"autre_voir"_s }));
        m_fake->list = MCPUpstream::Tools { tool(u"autre_chose"_s, true) }; // never asked for
        run(list);
        run(callBody(u"fake_inconnu"_s)); // an unknown name refreshes what may change
        // fake is asked twice, once failing and once succeeding. autre is asked at the three
        // listings and once more for the unknown name, which makes 4.
        QCOMPARE(m_fake->listings, 2);
        QCOMPARE(m_other->listings, 4);

        m_rules.clients[u"agent"_s].upstreams.insert(u"autre"_s, MCPDecision::deny);
        QCOMPARE(listedNames(run(list)), QStringList { u"fake_lire"_s });
        m_rules.clients[u"agent"_s].upstreams.clear();
        // autre is not fixed, so the added tool shows at the very next listing.
        m_other->list->append(tool(u"neuf"_s, true));
        QCOMPARE(listedNames(run(list)),
            (QStringList { u"fake_lire"_s, u"autre_voir"_s, u"autre_neuf"_s }));
        m_rules.clients.remove(u"agent"_s);
        QCOMPARE(listedNames(run(list)), QStringList());
    }

    void unknownToolRefreshesOnce()
    {
        QCOMPARE(
            listedNames(run(single("{'jsonrpc':'2.0','id':1,'method':'tools/list'}"))).size(), 3);
        // Added after the hub has read the list, so the hub does not know the name when the call
        // arrives.
        m_fake->list->append(tool(u"nouveau"_s, true));
        const int before = m_fake->listings;
        const QJsonObject reply = parse(run(callBody(u"fake_nouveau"_s)));
        QCOMPARE(MCPTest::resultText(reply.value(u"result").toObject()), u"fait"_s);
        QCOMPARE(m_fake->listings, before + 1);
        // A known tool is called without asking the upstreams again.
        run(callBody(u"fake_lire"_s));
        QCOMPARE(m_fake->listings, before + 1);
    }

    // A call waiting for the person does not hold up another.
    void waitingCallDoesNotHoldUpAnother()
    {
        m_confirm.mode = FakeConfirm::Mode::hold;
        const Pending waiting = start(*m_hub, callBody(u"fake_ecrire"_s), u"agent"_s);
        QVERIFY(QTest::qWaitFor([&] { return m_confirm.held.size() == 1; }, 3000));
        // A read-only tool of the other upstream needs no question, so it can finish while the
        // first is still open.
        const Pending quick = start(*m_hub, callBody(u"autre_voir"_s), u"agent"_s);
        QVERIFY(quick.wait());
        QVERIFY(!waiting.finished());
        // Entries are written when a call ends, so the open one is not there yet.
        QCOMPARE(m_log.size(), 1);
        QCOMPARE(m_log.first().tool, u"autre_voir"_s);
        m_confirm.held.first()(false);
        QVERIFY(waiting.wait());
        QCOMPARE(m_log.last().decision, u"ask:no"_s);
    }

    // A result JSON text cannot hold is an internal error, never an empty body.
    void unserialisableResult()
    {
        m_fake->answer = [](const QString&, const QJsonObject&) {
            // JSON has no way to write NaN, so this object cannot be sent as it is.
            return MCPOutcome<QJsonObject>(QJsonObject { { u"value"_s, std::nan("") } });
        };
        QCOMPARE(run(callBody(u"fake_lire"_s)),
            single("{'jsonrpc':'2.0','id':9,'error':{'code':-32603,'message':'Internal error'}}"));
    }
};

TAVIO_TEST(MCPHubTest)
#include "MCPHubTest.moc"
