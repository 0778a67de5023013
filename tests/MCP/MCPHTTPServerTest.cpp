#include "MCP/MCPHTTPServer.h"
#include "MCP/MCPHub.h"

#include "FakeUpstream.h"
#include "MCPWire.h"
#include "support/SecretLog.h"
#include "support/TestMain.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <atomic>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace MCPFakes;
using MCPWire::post;

namespace {

const QByteArray ping = MCPWire::quotes("{'jsonrpc':'2.0','id':1,'method':'ping'}");
const QByteArray pong = MCPWire::quotes("{'jsonrpc':'2.0','id':1,'result':{}}");

QByteArray ok(const QByteArray& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\nConnection: close\r\nContent-Type: application/json\r\n\r\n" + body;
}

QByteArray empty(const QByteArray& statusLine, const QByteArray& extra = {})
{
    return "HTTP/1.1 " + statusLine + "\r\nContent-Length: 0\r\nConnection: close\r\n" + extra
        + "\r\n";
}

QByteArray callBody(const QByteArray& tool, int id = 1)
{
    return MCPWire::quotes("{'jsonrpc':'2.0','id':") + QByteArray::number(id)
        + MCPWire::quotes(",'method':'tools/call','params':{'name':'") + tool
        + MCPWire::quotes("'}}");
}

} // namespace

class MCPHTTPServerTest : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeUpstream> m_upstream;
    FakeConfirm m_confirm;
    SystemClock m_clock;
    std::unique_ptr<MCPHub> m_hub;
    std::unique_ptr<MCPHTTPServer> m_server;
    std::atomic<int> m_authentications { 0 };

    // A listening server with its hub in this thread.
    quint16 startServer()
    {
        m_server = std::make_unique<MCPHTTPServer>(0, *m_hub, [this](const QString& token) {
            ++m_authentications;
            return token == u"good" ? std::optional(u"agent"_s) : std::nullopt;
        });
        return listen(*m_server);
    }

    static quint16 listen(MCPHTTPServer& server)
    {
        auto state = std::make_shared<std::optional<std::optional<QString>>>();
        server.setOnState([state](std::optional<QString> failure) { state->emplace(failure); });
        server.start();
        if (!QTest::qWaitFor([&] { return state->has_value(); }, 3000) || state->value())
            return 0;
        return server.port().value_or(0);
    }

private:
    // Every secret this class handles is watched in the log, test by test.
    std::optional<SecretLog> m_log;

private Q_SLOTS:
    void init()
    {
        m_log.emplace(QList<QByteArray> { "Bearer good" });
        m_upstream = std::make_shared<FakeUpstream>(
            u"fake"_s, MCPUpstream::Tools { tool(u"lire"_s, true), tool(u"ecrire"_s, false) });
        m_confirm = {};
        MCPRules rules;
        rules.clients.insert(u"agent"_s, {});
        m_hub = std::make_unique<MCPHub>(
            MCPHub::Upstreams { m_upstream }, [rules] { return rules; }, m_confirm.function(),
            m_clock);
        m_authentications = 0;
    }

    void cleanup()
    {
        m_server.reset();
        m_hub.reset();
        m_log.reset();
    }

    void replies_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("expected");

        const QByteArray unknownToken = MCPWire::quotes("{'error':'Jeton inconnu : copie-le "
                                                        "depuis Tavio, ")
            + "R\xC3\xA9glages \xE2\x80\xBA Connecteur MCP.\"}";
        const QByteArray unauthorized
            = "HTTP/1.1 401 Unauthorized\r\nContent-Length: 80\r\n"
              "Connection: close\r\nContent-Type: application/json\r\n\r\n"
            + unknownToken;

        QTest::newRow("ping") << post(ping) << ok(pong);
        QTest::newRow("HTTP/1.0") << post(ping).replace("HTTP/1.1", "HTTP/1.0") << ok(pong);
        QTest::newRow("notification")
            << post(MCPWire::quotes("{'jsonrpc':'2.0','method':'notifications/initialized'}"))
            << empty("202 Accepted");
        QTest::newRow("query passes") << post(ping).replace("/mcp ", "/mcp?x=1 ") << ok(pong);
        QTest::newRow("/mcp/ is another path")
            << post(ping).replace("/mcp ", "/mcp/ ") << empty("404 Not Found");
        QTest::newRow("/mcpx is another path")
            << post(ping).replace("/mcp ", "/mcpx ") << empty("404 Not Found");
        QTest::newRow("GET elsewhere: path before method")
            << QByteArray("GET / HTTP/1.1\r\n\r\n") << empty("404 Not Found");
        QTest::newRow("GET /mcp") << QByteArray("GET /mcp HTTP/1.1\r\n\r\n")
                                  << empty("405 Method Not Allowed", "Allow: POST\r\n");
        QTest::newRow("post in lower case") << post(ping).replace("POST", "post")
                                            << empty("405 Method Not Allowed", "Allow: POST\r\n");
        QTest::newRow("origin null")
            << post(ping, "good", "Origin: null\r\n") << empty("403 Forbidden");
        QTest::newRow("origin remote")
            << post(ping, "good", "Origin: https://evil.example\r\n") << empty("403 Forbidden");
        QTest::newRow("origin loopback lookalike")
            << post(ping, "good", "Origin: http://127.0.0.1.evil.example\r\n")
            << empty("403 Forbidden");
        QTest::newRow("origin host in capitals")
            << post(ping, "good", "Origin: http://LOCALHOST:3000\r\n") << empty("403 Forbidden");
        QTest::newRow("origin empty")
            << post(ping, "good", "Origin:\r\n") << empty("403 Forbidden");
        QTest::newRow("origin checked before method")
            << QByteArray("GET /mcp HTTP/1.1\r\nOrigin: null\r\n\r\n") << empty("403 Forbidden");
        QTest::newRow("origin localhost, any scheme and port")
            << post(ping, "good", "Origin: vscode-file://localhost:9\r\n") << ok(pong);
        QTest::newRow("origin 127.0.0.1")
            << post(ping, "good", "Origin: http://127.0.0.1\r\n") << ok(pong);
        QTest::newRow("origin [::1]")
            << post(ping, "good", "Origin: http://[::1]:8080\r\n") << ok(pong);
        QTest::newRow("scheme in lower case") << post(ping).replace("Bearer", "bearer") << ok(pong);
        QTest::newRow("blanks around the token") << post(ping, "  good  ") << ok(pong);
        QTest::newRow("wrong token") << post(ping, "bad") << unauthorized;
        QTest::newRow("scheme only") << QByteArray(
            "POST /mcp HTTP/1.1\r\nAuthorization: Bearer\r\nContent-Length: 0\r\n\r\n")
                                     << unauthorized;
        QTest::newRow("other scheme")
            << post(ping).replace("Bearer good", "Basic good") << unauthorized;
        QTest::newRow("no authorization")
            << QByteArray("POST /mcp HTTP/1.1\r\nContent-Length: 0\r\n\r\n") << unauthorized;
        QTest::newRow("bad request line")
            << QByteArray("POST /mcp x HTTP/1.1\r\n\r\n") << empty("400 Bad Request");
        QTest::newRow("chunked") << QByteArray("POST /mcp HTTP/1.1\r\nTransfer-Encoding: "
                                               "chunked\r\n\r\n0\r\n\r\n")
                                 << empty("400 Bad Request");
        QTest::newRow("negative length")
            << QByteArray("POST /mcp HTTP/1.1\r\nContent-Length: -5\r\n\r\n")
            << empty("400 Bad Request");
        QTest::newRow("head too long") << QByteArray(16'385, 'a') << empty("400 Bad Request");
        QTest::newRow("head too long, its blank line in the same write") << post(
            ping, "good", "X-Pad: " + QByteArray(20'000, 'a') + "\r\n") << empty("400 Bad Request");
        QTest::newRow("bare LF") << QByteArray("POST /mcp HTTP/1.1\nAuthorization: Bearer good\n"
                                               "Content-Length: 0\n\n")
                                 << empty("400 Bad Request");
        QTest::newRow("two origins")
            << post(ping, "good", "Origin: http://evil.example\r\nOrigin: http://localhost\r\n")
            << empty("400 Bad Request");
        QTest::newRow("protocol version the hub speaks")
            << post(ping, "good", "MCP-Protocol-Version: 2025-06-18\r\n") << ok(pong);
        QTest::newRow("protocol version it does not") << post(ping, "good",
            "MCP-Protocol-Version: 2099-01-01\r\n") << empty("400 Bad Request");
        QTest::newRow("unknown token before an unknown version")
            << post(ping, "bad", "MCP-Protocol-Version: 2099-01-01\r\n") << unauthorized;
        QTest::newRow("body too large")
            << QByteArray("POST /mcp HTTP/1.1\r\nContent-Length: 1048577\r\n\r\n")
            << empty("413 Payload Too Large");
        QTest::newRow("1 MiB body is read whole")
            << post(ping + QByteArray(1'048'576 - ping.size(), ' ')) << ok(pong);
    }

    void replies()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, expected);
        const quint16 port = startServer();
        QVERIFY(port != 0);
        QCOMPARE(MCPWire::exchange(port, request), expected);
    }

    void requestInPieces()
    {
        const quint16 port = startServer();
        MCPWire::Client client;
        QVERIFY(client.connect(port));
        const QByteArray request = post(ping);
        for (qsizetype i = 0; i < request.size(); i += 7) {
            client.send(request.mid(i, 7));
            QTest::qWait(2);
        }
        QVERIFY(client.waitClosed());
        QCOMPARE(client.received, ok(pong));
    }

    // A reply far larger than what the socket takes at once goes out whole.
    void largeReplyWrittenWhole()
    {
        MCPUpstream::Tools many;
        for (int i = 0; i < 20'000; ++i)
            many.append(tool(u"outil_%1"_s.arg(i), true, QString(200, u'd')));
        m_upstream->list = many;
        const quint16 port = startServer();
        const QByteArray reply = MCPWire::exchange(
            port, post(MCPWire::quotes("{'jsonrpc':'2.0','id':1,'method':'tools/list'}")), 20000);
        QVERIFY2(reply.startsWith("HTTP/1.1 200 OK\r\n"), reply.left(200).constData());
        const QByteArray body = MCPWire::bodyOf(reply);
        QVERIFY(body.size() > 4'000'000);
        QVERIFY(reply.contains("Content-Length: " + QByteArray::number(body.size()) + "\r\n"));
        QVERIFY(body.endsWith("]}}"));
    }

    // One request per connection: the second one on it never reaches the hub.
    void pipelinedRequestNeverRead()
    {
        const quint16 port = startServer();
        const QByteArray reply = MCPWire::exchange(
            port, post(callBody("fake_lire", 1)) + post(callBody("fake_lire", 2)));
        QVERIFY2(reply.startsWith("HTTP/1.1 200 OK\r\n"), reply.constData());
        QCOMPARE(reply.count("HTTP/1.1"), 1);
        QVERIFY(MCPWire::bodyOf(reply).contains(MCPWire::quotes("'id':1,")));
        QTest::qWait(100);
        QCOMPARE(m_upstream->calls.size(), 1);
    }

    void peerGivesUpBeforeAWholeRequest()
    {
        const quint16 port = startServer();
        MCPWire::Client client;
        QVERIFY(client.connect(port));
        client.send("POST /mcp HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc");
        client.socket->disconnectFromHost(); // no more bytes will come
        QVERIFY(client.waitClosed());
        QVERIFY(client.received.isEmpty());
        QCOMPARE(m_authentications.load(), 0);
    }

    void slowClientClosedUnanswered()
    {
        m_server = std::make_unique<MCPHTTPServer>(
            0, *m_hub, [](const QString&) { return std::optional(u"agent"_s); });
        m_server->setHeadTimeoutMs(300);
        m_server->setRequestTimeoutMs(600);
        const quint16 port = listen(*m_server);
        MCPWire::Client slowHead;
        QVERIFY(slowHead.connect(port));
        slowHead.send("POST /mcp HTTP/1.1\r\nContent-Len");
        MCPWire::Client slowBody;
        QVERIFY(slowBody.connect(port));
        slowBody.send("POST /mcp HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc");
        QTest::qWait(100);
        QVERIFY(!slowHead.closed());
        QVERIFY(slowHead.waitClosed(3000));
        QVERIFY(slowHead.received.isEmpty());
        // A whole head has the longer time for its body.
        QVERIFY(!slowBody.closed());
        QVERIFY(slowBody.waitClosed(3000));
        QVERIFY(slowBody.received.isEmpty());
        // A request that is whole in time is answered even when the hub then takes longer.
        MCPWire::Client waiting;
        QVERIFY(waiting.connect(port));
        m_confirm.mode = FakeConfirm::Mode::hold;
        waiting.send(post(callBody("fake_ecrire")));
        QVERIFY(QTest::qWaitFor([&] { return m_confirm.held.size() == 1; }, 3000));
        QTest::qWait(800);
        QVERIFY(!waiting.closed());
        m_confirm.held.first()(true);
        QVERIFY(waiting.waitClosed());
        QVERIFY(waiting.received.startsWith("HTTP/1.1 200 OK"));
    }

    // The reply goes out even though the peer has stopped sending, however long the hub takes.
    void requestThenHalfCloseIsAnswered()
    {
        const quint16 port = startServer();
        MCPWire::RawClient quick(port);
        quick.send(post(ping));
        quick.halfClose();
        QCOMPARE(quick.untilClosed().value_or("<open>"), ok(pong));

        m_confirm.mode = FakeConfirm::Mode::hold;
        MCPWire::RawClient waiting(port);
        waiting.send(post(callBody("fake_ecrire")));
        waiting.halfClose();
        QVERIFY(QTest::qWaitFor([&] { return m_confirm.held.size() == 1; }, 3000));
        m_confirm.held.first()(true);
        const QByteArray reply = waiting.untilClosed().value_or("<open>");
        QVERIFY2(reply.startsWith("HTTP/1.1 200 OK\r\n"), reply.constData());
        QVERIFY(MCPWire::bodyOf(reply).contains("fait"));
    }

    void thousandIdleSocketsDoNotShutOutAClient()
    {
        const quint16 port = startServer();
        std::vector<std::unique_ptr<MCPWire::RawClient>> idle;
        for (int i = 0; i < 1000; ++i) {
            idle.push_back(std::make_unique<MCPWire::RawClient>(port));
            QVERIFY(idle.back()->connected());
        }
        QCOMPARE(MCPWire::exchange(port, post(ping)), ok(pong));
        // None of them sends a head: each is closed, unanswered, by the end of its time.
        for (const auto& socket : idle)
            QCOMPARE(socket->untilClosed(4000).value_or("<open>"), QByteArray());
    }

    // A call waiting for the person does not hold up another connection.
    void waitingCallDoesNotBlockOthers()
    {
        const quint16 port = startServer();
        m_confirm.mode = FakeConfirm::Mode::hold;
        MCPWire::Client waiting;
        QVERIFY(waiting.connect(port));
        waiting.send(post(callBody("fake_ecrire")));
        QVERIFY(QTest::qWaitFor([&] { return m_confirm.held.size() == 1; }, 3000));
        QCOMPARE(MCPWire::exchange(port, post(ping)), ok(pong));
        QVERIFY(!waiting.closed());
        m_confirm.held.first()(true);
        QVERIFY(waiting.waitClosed());
        QVERIFY(MCPWire::bodyOf(waiting.received).contains("fait"));
    }

    // Past the limit the connection that has been sending the longest gives way; a call that
    // waits for the person holds no place.
    void connectionLimit()
    {
        m_server = std::make_unique<MCPHTTPServer>(
            0, *m_hub, [](const QString&) { return std::optional(u"agent"_s); });
        m_server->setMaxConnections(2);
        const quint16 port = listen(*m_server);
        m_confirm.mode = FakeConfirm::Mode::hold;
        MCPWire::Client waiting;
        QVERIFY(waiting.connect(port));
        waiting.send(post(callBody("fake_ecrire")));
        QVERIFY(QTest::qWaitFor([&] { return m_confirm.held.size() == 1; }, 3000));

        MCPWire::Client older, newer;
        QVERIFY(older.connect(port));
        QVERIFY(newer.connect(port));
        QCOMPARE(MCPWire::exchange(port, post(ping)), ok(pong));
        QVERIFY(older.waitClosed(3000));
        QVERIFY(older.received.isEmpty());
        QVERIFY(!newer.closed());
        QVERIFY(!waiting.closed());
        newer.send(post(ping));
        QVERIFY(newer.waitClosed());
        QCOMPARE(newer.received, ok(pong));
        m_confirm.held.first()(true);
        QVERIFY(waiting.waitClosed());
        QVERIFY(MCPWire::bodyOf(waiting.received).contains("fait"));
    }

    void loopbackOnly()
    {
        const quint16 port = startServer();
        QTcpSocket other;
        QSignalSpy failed(&other, &QTcpSocket::errorOccurred);
        other.connectToHost(QHostAddress(u"127.0.0.2"_s), port);
        QVERIFY(failed.wait(3000) || !failed.isEmpty());
        QVERIFY(other.error() == QAbstractSocket::ConnectionRefusedError);
    }

    void takenPortReported()
    {
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::LocalHost, 0));
        MCPHTTPServer server(
            holder.serverPort(), *m_hub, [](const QString&) { return std::nullopt; });
        auto state = std::make_shared<std::optional<std::optional<QString>>>();
        server.setOnState([state](std::optional<QString> failure) { state->emplace(failure); });
        server.start();
        QVERIFY(QTest::qWaitFor([&] { return state->has_value(); }, 3000));
        QVERIFY(state->value().has_value());
        QVERIFY(!state->value()->isEmpty());
        QVERIFY(!server.port());
    }

    void stopEndsListening()
    {
        const quint16 port = startServer();
        QCOMPARE(MCPWire::exchange(port, post(ping)), ok(pong));
        m_server->stop();
        QTRY_VERIFY(!m_server->port());
        QCOMPARE(MCPWire::exchange(port, post(ping)), QByteArray("<no connection>"));
    }

    void originHost_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("host");
        QTest::newRow("plain") << u"http://localhost"_s << u"localhost"_s;
        QTest::newRow("port and path") << u"https://127.0.0.1:99/x?y"_s << u"127.0.0.1"_s;
        QTest::newRow("case kept") << u"http://LocalHost"_s << u"LocalHost"_s;
        QTest::newRow("IPv6 with brackets") << u"http://[::1]:1"_s << u"[::1]"_s;
        QTest::newRow("user info dropped") << u"http://a@localhost"_s << u"localhost"_s;
        QTest::newRow("null") << u"null"_s << QString();
        QTest::newRow("no host") << u"file:///tmp"_s << QString();
        QTest::newRow("unparsable") << u"http://exa mple"_s << QString();
    }

    void originHost()
    {
        QFETCH(QString, origin);
        QFETCH(QString, host);
        QCOMPARE(MCPHTTPServer::originHost(origin), host);
    }
};

TAVIO_TEST(MCPHTTPServerTest)
#include "MCPHTTPServerTest.moc"
