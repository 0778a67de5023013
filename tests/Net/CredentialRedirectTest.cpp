#include "Base/Defaults.h"
#include "Hub/HubClient.h"
#include "MCP/HTTPUpstream.h"
#include "Net/HttpExchange.h"
#include "Platform/OllamaModel.h"
#include "Runner/RunnerClient.h"
#include "support/MemorySecretStore.h"
#include "support/RedirectTrap.h"
#include "support/SecretLog.h"
#include "support/TaskOutcome.h"
#include "support/TempEnv.h"
#include "support/TestClock.h"
#include "support/TestHub.h"
#include "support/TestMain.h"

#include <QNetworkAccessManager>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QByteArray secret = "cle-secrete-0123456789";

// Makes one request of a client to the trap's origin, with the secret as its credential, and
// waits for it to end.
void ask(const QString& client, RedirectTrap& trap, TempEnv& env)
{
    const QUrl base = trap.origin.baseUrl();
    if (client == u"helper GET"_s || client == u"helper POST"_s) {
        QNetworkAccessManager network;
        QNetworkRequest request(trap.origin.url(u"/x"_s));
        request.setRawHeader("Authorization", "Bearer " + secret);
        const bool post = client.endsWith(u"POST"_s);
        Tasks::run(Http::exchange(network, request, post ? "POST" : "GET", post ? secret : ""));
    } else if (client == u"runner"_s) {
        RunnerClient runner(base, env.path(u"api_key"_s), 3000);
        RunnerClient::Call call;
        call.url = runner.url(u"projects"_s);
        Tasks::run(runner.send(call, QString::fromLatin1(secret)));
    } else if (client == u"mcp upstream"_s) {
        const HTTPUpstream upstream(u"orbeline"_s, [base](HTTPUpstream::EndpointDone done) {
            done(MCPEndpoint { base, { { "X-Joomla-Token", secret } } });
        });
        bool done = false;
        upstream.tools([&done](MCPOutcome<MCPUpstream::Tools>) { done = true; });
        QVERIFY(QTest::qWaitFor([&done] { return done; }, 5000));
    } else if (client == u"hub"_s) {
        MemorySecretStore secrets;
        TestClock clock;
        TestHub hub(secrets);
        hub.point(base, QString::fromLatin1(secret));
        HubClient hubClient(secrets, clock, hub.locator(), 3000);
        Tasks::run(hubClient.read(u"missions"_s, {}));
    } else if (client == u"ollama"_s) {
        // No credential, but the questions: they stay on the loopback server too.
        Defaults defaults(env.path(u"defaults.json"_s));
        OllamaModel model(defaults, base);
        Tasks::run(model.readyModel());
    } else {
        QFAIL("unknown client");
    }
}

} // namespace

// Every credentialed client sends through the one helper: a redirect to another origin is not
// followed, so the server it names never sees the credential (nor the request at all).
class CredentialRedirectTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void noCredentialLeavesTheOrigin_data()
    {
        QTest::addColumn<QString>("client");
        QTest::addColumn<int>("status");
        for (const char* client :
            { "helper GET", "helper POST", "runner", "mcp upstream", "hub", "ollama" }) {
            QTest::addRow("%s 302", client) << QString::fromLatin1(client) << 302;
            QTest::addRow("%s 307", client) << QString::fromLatin1(client) << 307;
        }
    }
    void noCredentialLeavesTheOrigin()
    {
        QFETCH(QString, client);
        QFETCH(int, status);
        const SecretLog log({ secret });
        TempEnv env;
        RedirectTrap trap(status);
        ask(client, trap, env);
        QVERIFY(trap.origin.requestCount() >= 1);
        QVERIFY(!trap.leaked(secret));
        QCOMPARE(trap.other.requestCount(), 0);
    }

    // The trap itself: a manager left to Qt's default policy hands the header to the other
    // origin, which is what the clients must not do.
    void trapCatchesTheDefaultPolicy()
    {
        RedirectTrap trap;
        QNetworkAccessManager network;
        QNetworkRequest request(trap.origin.url(u"/x"_s));
        request.setRawHeader("Authorization", "Bearer " + secret);
        QNetworkReply* reply = network.get(request);
        QVERIFY(QTest::qWaitFor([reply] { return reply->isFinished(); }, 5000));
        reply->deleteLater();
        QVERIFY(trap.leaked(secret));
    }

    // Within the origin a redirect is still followed, with its credential: the hub relies on it.
    void sameOriginRedirectIsFollowed()
    {
        HttpServer server;
        server.always("GET", u"/ancien"_s,
            HttpServer::Reply::fixed(301).withHeader(
                "Location", server.url(u"/neuf"_s).toEncoded()));
        server.always("GET", u"/neuf"_s, HttpServer::Reply::text(200, u"ici"_s));
        QNetworkAccessManager network;
        QNetworkRequest request(server.url(u"/ancien"_s));
        request.setRawHeader("Authorization", "Bearer " + secret);
        const TaskOutcome<HttpAnswer> outcome = Tasks::run(Http::exchange(network, request));
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->status, 200);
        QCOMPARE(outcome.value->body, QByteArray("ici"));
        QCOMPARE(server.lastRequest().header("Authorization"), "Bearer " + secret);
    }

    // A refused redirect is an answer with its status, not a transport failure.
    void refusedRedirectKeepsItsStatus()
    {
        RedirectTrap trap;
        QNetworkAccessManager network;
        const TaskOutcome<HttpAnswer> outcome
            = Tasks::run(Http::exchange(network, QNetworkRequest(trap.origin.url(u"/x"_s))));
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->status, 302);
        QVERIFY(!outcome.value->isSuccess());
    }
};

TAVIO_TEST(CredentialRedirectTest)
#include "CredentialRedirectTest.moc"
