#include "MCP/HTTPUpstream.h"
#include "MCPTestSupport.h"
#include "support/HttpServer.h"
#include "support/SecretLog.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace MCPTest;

namespace {

QByteArray quoted(const char* text)
{
    return QByteArray(text).replace('\'', '"');
}

HTTPUpstream upstream(HttpServer& server, int* asked = nullptr,
    QList<QPair<QByteArray, QByteArray>> headers = { { "X-Joomla-Token", "secret" } })
{
    return HTTPUpstream(u"orbeline"_s, [&server, asked, headers](HTTPUpstream::EndpointDone done) {
        if (asked)
            ++*asked;
        done(MCPEndpoint { server.url(u"/api/index.php/v1/mcp"_s), headers });
    });
}

} // namespace

class HTTPUpstreamTest : public QObject {
    Q_OBJECT
private:
    // Every secret this class handles is watched in the log, test by test.
    std::optional<SecretLog> m_log;

private Q_SLOTS:
    void init() { m_log.emplace(QList<QByteArray> { "X-Joomla-Token: secret", "\"secret\"" }); }
    void cleanup() { m_log.reset(); }

    void sendsOneJsonRpcPostPerRequest()
    {
        HttpServer server;
        server.always("POST", u"/api/index.php/v1/mcp"_s,
            HttpServer::Reply::json(200,
                quoted("{'jsonrpc':'2.0','id':1,'result':{'tools':[{'name':'a'},{'name':'b'}]}}")));
        int asked = 0;
        const HTTPUpstream hub = upstream(server, &asked,
            { { "X-Joomla-Token", "secret" },
                { "content-type", "application/json; charset=utf-8" } });
        QCOMPARE(hub.id(), u"orbeline"_s);

        Waiter<MCPUpstream::Tools> listed;
        hub.tools(listed.callback());
        QVERIFY(listed.wait());
        QCOMPARE(listed.outcome->value().size(), 2);
        QCOMPARE(listed.outcome->value().at(1).value(u"name"), u"b"_s);

        const HttpServer::Request request = server.lastRequest();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        QCOMPARE(request.header("X-Joomla-Token"), QByteArray("secret"));
        // The endpoint's header replaces the fixed one of the same name.
        QCOMPARE(request.headerValues("Content-Type"),
            QList<QByteArray>({ "application/json; charset=utf-8" }));
        QCOMPARE(
            request.body, quoted("{'id':1,'jsonrpc':'2.0','method':'tools/list','params':{}}"));

        Waiter<QJsonObject> called;
        hub.call(u"projets"_s, object("{'cherche':'site','n':2}"), called.callback());
        QVERIFY(called.wait());
        QCOMPARE(server.lastRequest().json().object(),
            object("{'jsonrpc':'2.0','id':1,'method':'tools/"
                   "call','params':{'name':'projets','arguments':{'cherche':'site','n':2}}}"));
        // The result object comes back as it is.
        QCOMPARE(called.outcome->value(), object("{'tools':[{'name':'a'},{'name':'b'}]}"));
        QCOMPARE(asked, 2);
    }

    void replies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error"); // empty: the listing works
        QTest::addColumn<int>("tools");

        QTest::newRow("401") << 401 << quoted("{'result':{}}") << u"le serveur a répondu 401"_s
                             << 0;
        QTest::newRow("500") << 500 << QByteArray() << u"le serveur a répondu 500"_s << 0;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << u"réponse illisible"_s << 0;
        QTest::newRow("event stream")
            << 200 << quoted("event: message\ndata: {'jsonrpc':'2.0','id':1,'result':{}}\n\n")
            << u"réponse illisible"_s << 0;
        QTest::newRow("top-level array")
            << 200 << quoted("[{'result':{}}]") << u"réponse illisible"_s << 0;
        QTest::newRow("result is a list")
            << 200 << quoted("{'jsonrpc':'2.0','id':1,'result':[]}") << u"réponse illisible"_s << 0;
        QTest::newRow("no result")
            << 200 << quoted("{'jsonrpc':'2.0','id':1}") << u"réponse illisible"_s << 0;
        QTest::newRow("error without message")
            << 200 << quoted("{'jsonrpc':'2.0','id':1,'error':{'code':-32000}}")
            << u"le serveur a refusé : erreur"_s << 0;
        QTest::newRow("error with message")
            << 200
            << quoted("{'jsonrpc':'2.0','id':1,'error':{'code':-32601,'message':'Jeton "
                      "refusé'},'result':{}}")
            << u"le serveur a refusé : Jeton refusé"_s << 0;
        QTest::newRow("error not an object is ignored")
            << 200 << quoted("{'error':'x','result':{'tools':[{'name':'a'}]}}") << QString() << 1;
        QTest::newRow("empty result")
            << 200 << quoted("{'jsonrpc':'2.0','id':1,'result':{}}") << QString() << 0;
        QTest::newRow("tools mistyped")
            << 200 << quoted("{'result':{'tools':{'name':'a'}}}") << QString() << 0;
        QTest::newRow("tools with a non-object")
            << 200 << quoted("{'result':{'tools':[{'name':'a'},3]}}") << QString() << 0;
        QTest::newRow("202 with a result")
            << 202 << quoted("{'result':{'tools':[{'name':'a'}]}}") << QString() << 1;
    }

    void replies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        QFETCH(int, tools);
        HttpServer server;
        server.always("POST", {}, HttpServer::Reply::fixed(status, body, "application/json"));
        Waiter<MCPUpstream::Tools> listed;
        upstream(server).tools(listed.callback());
        QVERIFY(listed.wait());
        QCOMPARE(listed.outcome->description(), error);
        if (error.isEmpty())
            QCOMPARE(listed.outcome->value().size(), tools);
        else
            QVERIFY(listed.outcome->upstreamError());
    }

    void transportFailureComesAsItIs()
    {
        HttpServer server;
        server.always({}, {}, HttpServer::Reply::drop());
        Waiter<QJsonObject> called;
        upstream(server).call(u"x"_s, {}, called.callback());
        QVERIFY(called.wait(10000));
        QVERIFY(!called.outcome->ok());
        QVERIFY(!called.outcome->upstreamError());
        QCOMPARE(called.outcome->description(), u"Le serveur a coupé la connexion."_s);
    }

    void notConnectedSendsNothing()
    {
        HttpServer server;
        const HTTPUpstream hub(
            u"orbeline"_s, [](HTTPUpstream::EndpointDone done) { done(std::nullopt); });
        Waiter<MCPUpstream::Tools> listed;
        hub.tools(listed.callback());
        QVERIFY(listed.wait());
        QVERIFY(listed.outcome->upstreamError() == MCPUpstreamError::notConnected(u"orbeline"_s));
        QCOMPARE(listed.outcome->description(), u"orbeline n'est pas connecté."_s);
        QCOMPARE(server.requestCount(), 0);
    }
};

TAVIO_TEST(HTTPUpstreamTest)
#include "HTTPUpstreamTest.moc"
