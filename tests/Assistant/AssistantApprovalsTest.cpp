// Agents' asks in the notch and the runner's approvals, over doubles of the desktop and a
// scripted runner on 127.0.0.1.
#include "AssistantRig.h"

#include "MCP/FakeUpstream.h"
#include "MCP/MCPRules.h"
#include "Runner/RunnerClient.h"
#include "Tavio/Connector/Connector.h"
#include "Tavio/Connector/ConnectorAssistant.h"
#include "support/FakePasteboard.h"
#include "support/HttpServer.h"
#include "support/TestMain.h"

#include <QFile>
#include <QJsonDocument>
#include <QPointer>
#include <QTest>

#include <thread>

using namespace Qt::StringLiterals;

namespace {

// What an agent heard: each answer it was given, in order.
struct Agent {
    QList<bool> answers;
    MCPHub::ConfirmDone done()
    {
        return [this](bool allowed) { answers.append(allowed); };
    }
};

MCPAsk ask(const QString& tool, const QString& client = u"claude-code"_s)
{
    return MCPAsk { client, tool, u"chemin : /tmp/x"_s };
}

// The rig with a connector for the grants and a scripted runner for the approvals.
struct ApprovalRig : AssistantRig {
    FakePasteboard pasteboard;
    HttpServer runner;
    RunnerClient runnerClient { runner.baseUrl(), env.home() + u"/.config/zulk/api_key"_s };
    Connector connector { secrets, pasteboard, workspace, defaults, hub, runnerClient, clock };

    Assistant& start()
    {
        AssistantServices given = services();
        given.connector = &connector;
        given.runner = &runnerClient;
        return make(given);
    }
    void writeKey() { env.writeFile(runnerClient.keyPath(), "clé-ruddo\n"); }
};

TavioNotification approval(const QString& id = u"zulk:run-1"_s)
{
    return note(id, Level::interrupt, u"Déployer le site"_s, u"Ruddo"_s);
}

} // namespace

class AssistantApprovalsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void asksQueueRingAndShowTheOldest()
    {
        ApprovalRig rig;
        Assistant& assistant = rig.start();
        rig.defaults.set(u"sound.interrupt"_s, u"message-new-instant"_s);
        Agent first;
        Agent second;
        assistant.approvals().confirmMCP(ask(u"fs_ecrire"_s), first.done());
        assistant.approvals().confirmMCP(ask(u"git_pousser"_s), second.done());
        QCOMPARE(rig.player.played().size(), 2);
        QVERIFY(rig.player.played().at(0).endsWith(u"message-new-instant.wav"_s));
        QVERIFY(rig.player.played().at(1).endsWith(u"bip.wav"_s));
        QVERIFY(assistant.notices().glance());
        QCOMPARE(assistant.notices().glance()->id, assistant.approvals().asks().items().first().id);
        QVERIFY(assistant.notices().glance()->id.startsWith(u"mcp:"_s));
        QCOMPARE(assistant.notices().glance()->title, u"claude-code veut utiliser fs_ecrire"_s);
        QCOMPARE(assistant.notices().glance()->body, u"chemin : /tmp/x"_s);
        QCOMPARE(assistant.notices().glance()->source, mcpSourceLine(2));
        QCOMPARE(assistant.notices().glance()->level, Level::interrupt);
        QVERIFY(assistant.mood() == Mood::alert);
        // No time-out of its own: the ask stays until it is answered.
        rig.advance(60'000);
        QVERIFY(assistant.notices().glance());

        assistant.approvals().answerAsk(
            assistant.notices().glance()->id, Approvals::AskAnswer::refuse);
        QCOMPARE(first.answers, QList<bool> { false });
        QCOMPARE(assistant.notices().glance()->title, u"claude-code veut utiliser git_pousser"_s);
        QCOMPARE(assistant.notices().glance()->source, mcpSourceLine(1));
        assistant.approvals().answerAsk(
            assistant.notices().glance()->id, Approvals::AskAnswer::once);
        QCOMPARE(second.answers, QList<bool> { true });
        QVERIFY(!assistant.notices().glance());
        QCOMPARE(assistant.approvals().asks().count(), 0);
    }

    void sessionAnswerTakesTheSameTool()
    {
        ApprovalRig rig;
        Assistant& assistant = rig.start();
        Agent agents[4];
        assistant.approvals().confirmMCP(ask(u"fs_ecrire"_s), agents[0].done());
        assistant.approvals().confirmMCP(ask(u"fs_ecrire"_s), agents[1].done());
        assistant.approvals().confirmMCP(ask(u"git_pousser"_s), agents[2].done());
        assistant.approvals().confirmMCP(ask(u"fs_ecrire"_s), agents[3].done());
        assistant.approvals().answerAsk(
            assistant.notices().glance()->id, Approvals::AskAnswer::session);
        for (const int i : { 0, 1, 3 })
            QCOMPARE(agents[i].answers, QList<bool> { true });
        QVERIFY(agents[2].answers.isEmpty());
        const QList<MCPGrant> granted { MCPGrant { u"claude-code"_s, u"fs_ecrire"_s } };
        QCOMPARE(rig.connector.session(), granted);
        QCOMPARE(assistant.notices().glance()->title, u"claude-code veut utiliser git_pousser"_s);
        QCOMPARE(assistant.notices().glance()->source, mcpSourceLine(1));
        // An answer to an ask already gone does nothing.
        const QString shown = assistant.notices().glance()->id;
        assistant.approvals().answerAsk(u"mcp:ailleurs"_s, Approvals::AskAnswer::once);
        QCOMPARE(assistant.notices().glance()->id, shown);
    }

    void alwaysSavesItsRule()
    {
        ApprovalRig rig;
        MCPRules rules;
        rules.clients.insert(u"claude-code"_s, {});
        rules.save(MCPRules::url());
        Assistant& assistant = rig.start();
        Agent agent;
        assistant.approvals().confirmMCP(ask(u"fs_ecrire"_s), agent.done());
        assistant.approvals().answerAsk(
            assistant.notices().glance()->id, Approvals::AskAnswer::always);
        QCOMPARE(agent.answers, QList<bool> { true });
        QCOMPARE(MCPRules::load(MCPRules::url()).clients.value(u"claude-code"_s).tools,
            (QMap<QString, MCPDecision> { { u"fs_ecrire"_s, MCPDecision::allow } }));

        // A file that does not read is left as it is; the call is still allowed.
        const QByteArray broken = "{ pas des règles";
        rig.env.writeFile(MCPRules::url(), broken);
        Agent other;
        assistant.approvals().confirmMCP(ask(u"git_pousser"_s), other.done());
        assistant.approvals().answerAsk(
            assistant.notices().glance()->id, Approvals::AskAnswer::always);
        QCOMPARE(other.answers, QList<bool> { true });
        QCOMPARE(rig.env.readFile(MCPRules::url()), broken);
    }

    void holdsAreSilentAndKeepTheAsk()
    {
        ApprovalRig rig;
        Assistant& assistant = rig.start();
        rig.defaults.set(u"sound.interrupt"_s, u"message-new-instant"_s);
        Agent agent;
        assistant.approvals().confirmMCP(ask(u"fs_ecrire"_s), agent.done());
        QCOMPARE(rig.player.played().size(), 1);
        // A hold that starts leaves the ask on screen: it is the only place to answer it.
        assistant.availability().startMeetingHold(30);
        QVERIFY(assistant.notices().glance());
        QVERIFY(assistant.notices().glance()->id.startsWith(u"mcp:"_s));
        Agent quiet;
        assistant.approvals().confirmMCP(ask(u"git_pousser"_s), quiet.done());
        QCOMPARE(rig.player.played().size(), 1);
        QCOMPARE(assistant.approvals().asks().count(), 2);
        // Quitting refuses every waiting ask.
        assistant.prepareForQuit();
        QCOMPARE(agent.answers, QList<bool> { false });
        QCOMPARE(quiet.answers, QList<bool> { false });
        QVERIFY(!assistant.notices().glance());
    }

    void withdrawalRefusesOnce()
    {
        ApprovalRig rig;
        Assistant& assistant = rig.start();
        Agent first;
        Agent second;
        const MCPHub::Cancel cancelFirst
            = assistant.approvals().confirmMCP(ask(u"fs_ecrire"_s), first.done());
        assistant.approvals().confirmMCP(ask(u"git_pousser"_s), second.done());
        cancelFirst();
        QVERIFY(QTest::qWaitFor([&] { return !first.answers.isEmpty(); }));
        QCOMPARE(first.answers, QList<bool> { false });
        QCOMPARE(assistant.notices().glance()->title, u"claude-code veut utiliser git_pousser"_s);
        // Withdrawn after its answer: nothing more is said.
        assistant.approvals().answerAsk(
            assistant.notices().glance()->id, Approvals::AskAnswer::once);
        cancelFirst();
        QTest::qWait(20);
        QCOMPARE(first.answers, QList<bool> { false });
        QCOMPARE(second.answers, QList<bool> { true });
        QVERIFY(!assistant.notices().glance());
    }

    void hubTimeOutRefusesAndClears()
    {
        ApprovalRig rig;
        Assistant& assistant = rig.start();
        auto upstream = std::make_shared<MCPFakes::FakeUpstream>(
            u"fs"_s, MCPUpstream::Tools { MCPFakes::tool(u"ecrire"_s, false) });
        MCPRules rules;
        rules.clients.insert(u"claude-code"_s, {});
        rules.askSeconds = 1;
        int answers = 0;
        SystemClock clock;
        MCPHub hub(
            MCPHub::Upstreams { upstream }, [rules] { return rules; },
            [&](const MCPAsk& question, MCPHub::ConfirmDone done) {
                return assistant.approvals().confirmMCP(question, [&answers, done](bool allowed) {
                    ++answers;
                    done(allowed);
                });
            },
            clock);
        const QJsonObject call {
            { u"jsonrpc"_s, u"2.0"_s }, { u"id"_s, 1 }, { u"method"_s, u"tools/call"_s },
            { u"params"_s,
                QJsonObject { { u"name"_s, u"fs_ecrire"_s }, { u"arguments"_s, QJsonObject() } } }
        };
        const MCPFakes::Pending pending = MCPFakes::start(
            hub, QJsonDocument(call).toJson(QJsonDocument::Compact), u"claude-code"_s);
        QVERIFY(QTest::qWaitFor([&] { return assistant.approvals().asks().count() == 1; }));
        QCOMPARE(assistant.notices().glance()->title, u"claude-code veut utiliser fs_ecrire"_s);
        QVERIFY(pending.wait());
        QVERIFY(QTest::qWaitFor([&] { return !assistant.notices().glance(); }));
        QCOMPARE(assistant.approvals().asks().count(), 0);
        QCOMPARE(answers, 1);
        QVERIFY(upstream->calls.isEmpty());
        const QJsonObject result
            = QJsonDocument::fromJson(pending.reply()).object().value(u"result"_s).toObject();
        QVERIFY(result.value(u"isError"_s).toBool());
    }

    void askFromAnotherThread()
    {
        ApprovalRig rig;
        Assistant& assistant = rig.start();
        Agent agent;
        ConnectorAssistant& side = assistant.approvals().connectorSide();
        std::thread hubThread([&] { side.confirmMCP(ask(u"fs_ecrire"_s), agent.done()); });
        hubThread.join();
        QVERIFY(QTest::qWaitFor([&] { return assistant.approvals().asks().count() == 1; }));
        QVERIFY(assistant.notices().glance());
        // The assistant gone, the agent is refused.
        QPointer<ConnectorAssistant> held(&side);
        rig.assistant.reset();
        QVERIFY(!held);
        QCOMPARE(agent.answers, QList<bool> { false });
    }

    void approvalWithoutKeySendsNothing()
    {
        ApprovalRig rig;
        Assistant& assistant = rig.start();
        assistant.approvals().answerApproval(approval(), u"run-1"_s, true);
        QCOMPARE(assistant.notices().glance()->title, u"Clé Ruddo introuvable"_s);
        QCOMPARE(
            assistant.notices().glance()->body, u"Elle doit être dans ~/.config/zulk/api_key."_s);
        rig.writeKey();
        assistant.approvals().answerApproval(approval(), u"../etc"_s, true);
        QCOMPARE(assistant.notices().glance()->title, u"Clé Ruddo introuvable"_s);
        QTest::qWait(50);
        QCOMPARE(rig.runner.requestCount(), 0);
    }

    void approvalOutcomes_data()
    {
        QTest::addColumn<int>("status"); // 0: the connection drops
        QTest::addColumn<bool>("approve");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("read");
        const QString named = u"Déployer le site"_s;
        QTest::newRow("no reply") << 0 << true << u"Ruddo ne répond pas"_s
                                  << u"Vérifie qu’Ruddo tourne, puis réessaie."_s << false;
        QTest::newRow("approved") << 200 << true << u"Approuvé"_s << named << true;
        QTest::newRow("refused") << 204 << false << u"Refusé"_s << named << true;
        QTest::newRow("key") << 401 << true << u"Ruddo refuse la clé"_s
                             << u"Vérifie ~/.config/zulk/api_key."_s << false;
        QTest::newRow("gone") << 404 << true << u"Cette demande n'existe plus dans Ruddo"_s << named
                              << false;
        QTest::newRow("decided") << 409 << false << u"Déjà décidé dans Ruddo"_s << named << false;
        QTest::newRow("other") << 500 << true << u"Ruddo a répondu 500"_s
                               << u"Réessaie depuis Quennel."_s << false;
        QTest::newRow("redirect") << 302 << true << u"Ruddo a répondu 302"_s
                                  << u"Réessaie depuis Quennel."_s << false;
    }
    void approvalOutcomes()
    {
        QFETCH(int, status);
        QFETCH(bool, approve);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(bool, read);
        ApprovalRig rig;
        Assistant& assistant = rig.start();
        rig.writeKey();
        rig.defaults.set(u"hub.user"_s, u"Lisa"_s);
        assistant.receive(approval());
        const QString path = u"/api/v1/approvals/run-1/"_s + (approve ? u"approve"_s : u"reject"_s);
        if (status == 0)
            rig.runner.always("POST", path, HttpServer::Reply::drop());
        else if (status == 302)
            rig.runner.always("POST", path,
                HttpServer::Reply::fixed(302).withHeader(
                    "Location", rig.runner.url(u"/ailleurs"_s).toEncoded()));
        else
            rig.runner.always("POST", path, HttpServer::Reply::fixed(status));
        // The approval on screen is answered: its outcome takes its place.
        QCOMPARE(assistant.notices().glance()->id, u"zulk:run-1"_s);
        assistant.approvals().answerApproval(*assistant.notices().glance(), u"run-1"_s, approve);
        QVERIFY(
            QTest::qWaitFor([&] { return assistant.notices().glance()->id != u"zulk:run-1"_s; }));
        QCOMPARE(assistant.notices().glance()->title, title);
        QCOMPARE(assistant.notices().glance()->body, body);
        QCOMPARE(assistant.notices().glance()->level, Level::glance);
        QVERIFY(assistant.notices().glance()->id.startsWith(u"tavio:"_s));
        QCOMPARE(assistant.notices().inbox().unread.contains(u"zulk:run-1"_s), !read);
        const HttpServer::Request request = rig.runner.requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.queryValue(u"by"_s), u"Lisa"_s);
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer clé-ruddo"));
        QTest::qWait(20);
        QVERIFY(!std::any_of(rig.runner.requests().cbegin(), rig.runner.requests().cend(),
            [](const HttpServer::Request& sent) { return sent.path == u"/ailleurs"_s; }));
        // The flash is short.
        rig.advance(Notices::glanceMs);
        QVERIFY(!assistant.notices().glance());
    }

    void flashNeverCoversAnotherInterrupt()
    {
        ApprovalRig rig;
        Assistant& assistant = rig.start();
        rig.writeKey();
        rig.runner.always(
            "POST", u"/api/v1/approvals/run-2/approve"_s, HttpServer::Reply::fixed(409));
        assistant.receive(approval(u"zulk:run-2"_s));
        assistant.receive(note(u"alerte"_s, Level::interrupt, u"Serveur en panne"_s));
        QCOMPARE(assistant.notices().glance()->id, u"alerte"_s);
        assistant.approvals().answerApproval(approval(u"zulk:run-2"_s), u"run-2"_s, true);
        QVERIFY(rig.runner.waitForRequests(1));
        QTest::qWait(50);
        QCOMPARE(assistant.notices().glance()->id, u"alerte"_s);
        assistant.notices().flash(u"Copié"_s, u"Colle-le."_s);
        QCOMPARE(assistant.notices().glance()->id, u"alerte"_s);
        assistant.notices().dismissGlance(false);
        assistant.notices().flash(u"Copié"_s, u"Colle-le."_s);
        QCOMPARE(assistant.notices().glance()->title, u"Copié"_s);
        QVERIFY(!assistant.notices().inbox().items.contains(*assistant.notices().glance()));
    }
};

TAVIO_TEST(AssistantApprovalsTest)
#include "AssistantApprovalsTest.moc"
