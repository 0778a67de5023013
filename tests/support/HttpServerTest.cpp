/*
 * Runs the scripted server against real clients over loopback: QNetworkAccessManager for ordinary
 * HTTP, and a bare TCP socket where the exact bytes or the moment of closing matter. A test
 * creates a server, scripts its replies, sends requests, then checks both what the client got and
 * what the server recorded. Server and clients share one thread, so nothing moves unless the test
 * spins the event loop with qWaitFor, qWait or waitForRequests. Scripting comes before sending,
 * and queued replies are used up in order, so the order of fetches within a test matters. Time
 * checks use wide margins around the scripted delays.
 */
#include "support/HttpServer.h"
#include "support/TestMain.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using Reply = HttpServer::Reply;

// Test data tables hold their cells by meta-type, so the types used with addColumn and QFETCH are
// declared here. The macro has to stand at global scope, outside the anonymous namespace below.
Q_DECLARE_METATYPE(HttpServer::Reply)
Q_DECLARE_METATYPE(HttpServer::Reply::Framing)

namespace {

// A copy of what the tests read from a reply, so the QNetworkReply can be deleted before the
// checks run.
struct Result {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    // Stays 0 when no status line arrived, as after a time-out.
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QByteArray replyHeader;
};

// Sends a raw request over its own socket, one piece at a time with a pause between, so each
// piece reaches the server in its own read; then reads until the server closes.
QByteArray exchangeRaw(quint16 port, const QList<QByteArray>& pieces)
{
    QTcpSocket socket;
    // Blocking here is fine although the server lives in this thread: the system completes the
    // handshake for a listening socket, and the server accepts once the event loop runs.
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(2000))
        return {};
    for (const QByteArray& piece : pieces) {
        socket.write(piece);
        // Hands the piece to the system now; the wait below then runs the event loop, where the
        // server reads it before the next piece is written.
        socket.flush();
        QTest::qWait(30);
    }
    QByteArray response;
    // The end of the response is the server's close, so a script used with this function must end
    // with a closing reply or the wait runs its full 3 s.
    const bool closed = QTest::qWaitFor(
        [&] {
            response += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        3000);
    // The prefix makes a startsWith() check on the response fail, and the failure message then
    // shows what had arrived.
    if (!closed)
        return "still open: " + response;
    return response + socket.readAll();
}

} // namespace

class HttpServerTest : public QObject {
    Q_OBJECT

private:
    // Shared by all tests, so its pool of open connections outlives a single fetch; keepAlive()
    // depends on two fetches going through the same manager.
    QNetworkAccessManager m_network;

    // The caller owns the returned reply, and either passes it to finish() or wraps it in a
    // unique_ptr. A transferTimeoutMs of 0 sets no limit.
    QNetworkReply* send(const QByteArray& method, const QUrl& url, const QByteArray& body = {},
        int transferTimeoutMs = 0)
    {
        QNetworkRequest request(url);
        if (transferTimeoutMs > 0)
            request.setTransferTimeout(transferTimeoutMs);
        // Form and JSON bodies go out under this type too, so the tests of formValue() and json()
        // also show that those helpers work whatever the content type says.
        if (!body.isEmpty())
            request.setHeader(
                QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
        return m_network.sendCustomRequest(request, method, body);
    }

    // Takes ownership of the reply and deletes it on every return, so the caller must not touch
    // the pointer afterwards.
    static Result finish(QNetworkReply* reply, int timeoutMs = 5000)
    {
        std::unique_ptr<QNetworkReply> owner(reply);
        Result result;
        // Asks for the state instead of waiting for the finished() signal, so a reply that is
        // already complete returns at once.
        if (!QTest::qWaitFor([&] { return reply->isFinished(); }, timeoutMs)) {
            // A time-out is reported as an error with status 0; deleting the unfinished reply on
            // return also ends its request.
            result.error = QNetworkReply::UnknownNetworkError;
            return result;
        }
        result.error = reply->error();
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // An aborted reply, such as one stopped by its transfer timeout, is closed, and reading
        // from a closed device only yields a warning.
        if (reply->isOpen())
            result.body = reply->readAll();
        result.contentType = reply->rawHeader("Content-Type");
        result.replyHeader = reply->rawHeader("X-Reply");
        return result;
    }

    // Blocks the test but spins the event loop meanwhile, which is what lets the server in the
    // same thread answer.
    Result fetch(const QByteArray& method, const QUrl& url, const QByteArray& body = {})
    {
        return finish(send(method, url, body));
    }

private Q_SLOTS:
    void recordsRequests()
    {
        HttpServer server;
        QVERIFY(server.isListening());
        QCOMPARE(server.baseUrl(), QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.port())));
        QSignalSpy received(&server, &HttpServer::requestReceived);
        // The route is scripted with the decoded path while the request below sends it
        // percent-encoded, so this matches only if routes are compared after decoding.
        server.always("POST", QStringLiteral("/v1/café x"), Reply::text(200, QStringLiteral("ok")));

        // 1 MB with a pattern, so a piece lost or repeated between TCP reads shows.
        QByteArray body;
        // Builds "0,1,2,…" until the size reaches 1048576. The last number is 165669, which leaves
        // the body at 1048580 bytes, far more than one socket read brings.
        for (int i = 0; body.size() < (1 << 20); ++i)
            body += QByteArray::number(i) + ',';
        QNetworkRequest request(
            server.url(QStringLiteral("/v1/caf%C3%A9%20x?q=a%20b%2Bc&n=1&n=2")));
        request.setHeader(
            QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
        request.setRawHeader("X-First", "1");
        request.setRawHeader("x-second", "deux");
        request.setRawHeader("Authorization", "Bearer t0ken");
        std::unique_ptr<QNetworkReply> reply(m_network.post(request, body));
        QVERIFY(QTest::qWaitFor([&] { return reply->isFinished(); }, 10000));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->readAll(), QByteArray("ok"));

        QCOMPARE(server.requestCount(), 1);
        const HttpServer::Request recorded = server.lastRequest();
        QCOMPARE(recorded.method, QByteArray("POST"));
        // The target keeps the escapes as sent, while path and queryValue() decode them:
        // "a%20b%2Bc" becomes "a b+c", with the escaped plus kept as a plus.
        QCOMPARE(recorded.target, QByteArray("/v1/caf%C3%A9%20x?q=a%20b%2Bc&n=1&n=2"));
        QCOMPARE(recorded.path, QStringLiteral("/v1/café x"));
        QCOMPARE(recorded.queryValue(QStringLiteral("q")), QStringLiteral("a b+c"));
        QCOMPARE(recorded.query.allQueryItemValues(QStringLiteral("n")),
            QStringList({ QStringLiteral("1"), QStringLiteral("2") }));
        // Null, not merely empty, is what tells an absent item from one without a value.
        QVERIFY(recorded.queryValue(QStringLiteral("absent")).isNull());
        // The three lookups differ in case from the names set above.
        QCOMPARE(recorded.header("x-first"), QByteArray("1"));
        QCOMPARE(recorded.header("X-SECOND"), QByteArray("deux"));
        QCOMPARE(recorded.header("authorization"), QByteArray("Bearer t0ken"));
        QVERIFY(!recorded.hasHeader("X-Absent"));
        // The client adds this header itself, from the size of the posted body.
        QCOMPARE(recorded.header("Content-Length"), QByteArray::number(body.size()));
        QCOMPARE(recorded.body.size(), body.size());
        QVERIFY(recorded.body == body);
        QCOMPARE(recorded.connection, 1);
        // Allows 10 s either way, because it compares wall-clock times taken at different moments.
        QVERIFY(qAbs(recorded.receivedAt.secsTo(QDateTime::currentDateTimeUtc())) < 10);

        // Headers keep the order they were sent in.
        qsizetype first = -1, second = -1;
        for (qsizetype i = 0; i < recorded.headers.size(); ++i) {
            if (recorded.headers.at(i).first == "X-First")
                first = i;
            if (recorded.headers.at(i).first.toLower() == "x-second")
                second = i;
        }
        // Both start at -1, so this also proves that the two headers were found: second can only
        // exceed a non-negative first if it was set.
        QVERIFY(first >= 0 && second > first);

        // One signal for the whole request, however many reads its body took.
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).value<HttpServer::Request>().path, recorded.path);
    }

    void bodyHelpers()
    {
        HttpServer server;
        // No route is scripted, so the default 404 answers; the request is recorded all the same.
        QVERIFY(
            fetch("POST", server.url(QStringLiteral("/form")), "a=b+c&plus=%2B&e=").status == 404);
        // In a form a bare "+" stands for a space, and a literal plus travels as "%2B".
        QCOMPARE(server.lastRequest().formValue(QStringLiteral("a")), QStringLiteral("b c"));
        QCOMPARE(server.lastRequest().formValue(QStringLiteral("plus")), QStringLiteral("+"));
        // The item "e=" is present with an empty value, whereas "none" is missing and gives a null
        // string.
        QCOMPARE(server.lastRequest().formValue(QStringLiteral("e")), QStringLiteral(""));
        QVERIFY(server.lastRequest().formValue(QStringLiteral("none")).isNull());
        QVERIFY(server.lastRequest().json().isNull());

        fetch("POST", server.url(QStringLiteral("/json")), "{\"x\": [1, 2]}");
        QCOMPARE(server.lastRequest().json().object().value(u"x").toArray().size(), 2);
    }

    // Raw bytes split where a parser that expects whole lines or whole bodies goes wrong.
    void rawRequests_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QByteArray>("responseStart");
        // How many requests the server should record: 0 for input it refuses with a 400.
        QTest::addColumn<int>("recorded");
        QTest::addColumn<QByteArray>("body");

        // Splits inside the version, between the CR and LF of the blank line, and inside the body.
        // The 11 bytes are "hello" and " world", which arrive in separate reads.
        QTest::newRow("length body in pieces")
            << QList<QByteArray> { "POST /a HT", "TP/1.1\r\nContent-Length: 11\r\n\r", "\nhello",
                   " world" }
            << QByteArray("HTTP/1.1 200 OK\r\n") << 1 << QByteArray("hello world");
        // Splits a size line and a chunk's closing CRLF between CR and LF, and cuts the second
        // chunk's data into " wor" and "ld". The extension after the size 6 and the trailer after
        // the last chunk must not end up in the body.
        QTest::newRow("chunked body in pieces")
            << QList<QByteArray> { "POST /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r",
                   "\nhello\r\n6;ext=1\r\n wor", "ld\r", "\n0\r\nX-Trailer: 1\r\n\r\n" }
            << QByteArray("HTTP/1.1 200 OK\r\n") << 1 << QByteArray("hello world");
        // An empty line ahead of the request line has to be skipped, not taken for a malformed
        // request.
        QTest::newRow("no body, blank lines first")
            << QList<QByteArray> { "\r\nGET /a HTTP/1.1\r\nHost: x\r\n\r\n" }
            << QByteArray("HTTP/1.1 200 OK\r\n") << 1 << QByteArray();
        // The interim 100 response must go out once the head is read, and the final response must
        // follow its blank line directly.
        QTest::newRow("expect continue") << QList<
            QByteArray> { "PUT /a HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\n",
            "hi" } << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n")
                                         << 1 << QByteArray("hi");
        QTest::newRow("malformed request line") << QList<QByteArray> { "NONSENSE\r\n\r\n" }
                                                << QByteArray("HTTP/1.1 400 ") << 0 << QByteArray();
        // "zz" holds no hexadecimal digit, so the size line cannot be read.
        QTest::newRow("bad chunk size")
            << QList<QByteArray> { "POST /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n" }
            << QByteArray("HTTP/1.1 400 ") << 0 << QByteArray();
        QTest::newRow("bad content length")
            << QList<QByteArray> { "POST /a HTTP/1.1\r\nContent-Length: -4\r\n\r\n" }
            << QByteArray("HTTP/1.1 400 ") << 0 << QByteArray();
    }

    void rawRequests()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QByteArray, responseStart);
        QFETCH(int, recorded);
        QFETCH(QByteArray, body);

        HttpServer server;
        // The empty method matches any, so one route serves the POST, GET and PUT rows.
        server.always({}, QStringLiteral("/a"), Reply::text(200, QStringLiteral("fine")));
        const QByteArray response = exchangeRaw(server.port(), pieces);
        QVERIFY2(response.startsWith(responseStart), response.constData());
        // Holds for the 400 responses too: after a malformed request the connection closes rather
        // than reading on.
        QVERIFY2(response.contains("\r\nConnection: close\r\n"), response.constData());
        QCOMPARE(server.requestCount(), recorded);
        if (recorded > 0) {
            QCOMPARE(server.lastRequest().body, body);
            // Pins the end of the response byte for byte: length, then connection, then the 4
            // bytes of "fine" with nothing after them.
            QVERIFY(response.endsWith("\r\nContent-Length: 4\r\nConnection: close\r\n\r\nfine"));
        }
    }

    void pipelinedRequestsOnOneConnection()
    {
        HttpServer server;
        // Only the first reply keeps the connection open. The second uses the default and closes
        // it, which is what ends exchangeRaw().
        server.enqueue(
            "POST", QStringLiteral("/k"), Reply::text(200, QStringLiteral("one")).keepingAlive());
        server.enqueue("POST", QStringLiteral("/k"), Reply::text(200, QStringLiteral("two")));
        // Both requests arrive in one write. The first body is the 3 bytes "abc", and the "POST"
        // right behind it must be kept as the start of the second request.
        const QByteArray response = exchangeRaw(server.port(),
            { "POST /k HTTP/1.1\r\nContent-Length: 3\r\n\r\nabcPOST /k HTTP/1.1\r\n"
              "Content-Length: 2\r\n\r\nde" });
        QCOMPARE(server.requestCount(), 2);
        QCOMPARE(server.requests().at(0).body, QByteArray("abc"));
        QCOMPARE(server.requests().at(1).body, QByteArray("de"));
        QCOMPARE(server.requests().at(1).connection, server.requests().at(0).connection);
        // The second status line follows the body "one" directly, so Content-Length alone
        // separates the two responses.
        QVERIFY2(response.contains("Connection: keep-alive\r\n\r\noneHTTP/1.1 200 OK\r\n"),
            response.constData());
        QVERIFY(response.endsWith("Connection: close\r\n\r\ntwo"));
    }

    void routesAnswerInOrderThenDefault()
    {
        HttpServer server;
        server.enqueue("GET", QStringLiteral("/a"), Reply::text(200, QStringLiteral("first")));
        server.enqueue("GET", QStringLiteral("/a"),
            Reply::json(201, QByteArray("{}")).withHeader("X-Reply", "2"));
        server.enqueue({}, QStringLiteral("/a"), Reply::text(202, QStringLiteral("any method")));
        server.enqueue(Reply::text(203, QStringLiteral("any request")));
        server.always("GET", QStringLiteral("/b"), Reply::text(200, QStringLiteral("b")));
        server.always({}, QStringLiteral("/head"), Reply::text(200, QStringLiteral("not sent")));

        struct Step {
            QByteArray method;
            const char* path;
            int status;
            QByteArray body;
        };
        // The order matters, since each fetch may use up a queued reply. POST finds no POST route
        // and takes the any-method one; by the fourth step both /a queues are empty, so GET falls
        // through to the any-request reply, and the fifth has only the default left.
        const QList<Step> steps = {
            { "POST", "/a", 202, "any method" }, // a path route beats the any route
            { "GET", "/a", 200, "first" },
            { "GET", "/a", 201, "{}" },
            { "GET", "/a", 203, "any request" }, // /a is used up: the any route
            { "GET", "/a", 404, "No reply scripted for GET /a\n" },
            { "GET", "/b", 200, "b" },
            { "GET", "/b", 200, "b" },
            { "DELETE", "/b", 404, "No reply scripted for DELETE /b\n" },
            { "HEAD", "/head", 200, "" },
        };
        for (const Step& step : steps) {
            const Result result = fetch(step.method, server.url(QString::fromLatin1(step.path)));
            // Names the failing step in the message, since all steps share the same two checks.
            const QByteArray where = step.method + ' ' + step.path;
            QVERIFY2(result.status == step.status, where.constData());
            QVERIFY2(result.body == step.body, where.constData());
            if (step.status == 201) {
                QCOMPARE(result.contentType, QByteArray("application/json"));
                QCOMPARE(result.replyHeader, QByteArray("2"));
            }
        }
        // Requests answered by the default 404 count as well.
        QCOMPARE(server.requestCount(), int(steps.size()));

        server.setDefaultReply(Reply::text(503, QStringLiteral("down")));
        const Result down = fetch("GET", server.url(QStringLiteral("/c")));
        QCOMPARE(down.status, 503);
        QCOMPARE(down.body, QByteArray("down"));
    }

    void handlerComputesReplies()
    {
        HttpServer server;
        server.handle("POST", QStringLiteral("/echo"), [](const HttpServer::Request& request) {
            return Reply::json(
                200, QJsonObject { { QStringLiteral("got"), request.json()[u"x"] } });
        });
        // A queued reply on the same route goes before the handler.
        server.enqueue("POST", QStringLiteral("/echo"), Reply::text(429, QStringLiteral("later")));

        QCOMPARE(fetch("POST", server.url(QStringLiteral("/echo")), "{\"x\":1}").status, 429);
        // Two rounds show that a handler is not used up as a queued reply is. The request with x =
        // 1 got the queued 429, so the handler first sees 2.
        for (int x = 2; x <= 3; ++x) {
            const Result result = fetch("POST", server.url(QStringLiteral("/echo")),
                "{\"x\":" + QByteArray::number(x) + '}');
            QCOMPARE(result.status, 200);
            QCOMPARE(result.body, "{\"got\":" + QByteArray::number(x) + '}');
        }
    }

    void streamedLinesArriveOneByOne_data()
    {
        QTest::addColumn<Reply::Framing>("framing");
        QTest::newRow("chunked") << Reply::Framing::Chunked;
        QTest::newRow("until close") << Reply::Framing::Close;
        QTest::newRow("with length") << Reply::Framing::Length;
    }

    void streamedLinesArriveOneByOne()
    {
        QFETCH(Reply::Framing, framing);
        HttpServer server;
        // The lines are due at about 0, 400 and 800 ms after the reply starts, whichever framing
        // carries them.
        server.enqueue("GET", QStringLiteral("/stream"),
            Reply::lines(200, { "{\"n\":1}", "{\"n\":2}", "{\"n\":3}" }, 400, framing,
                "application/x-ndjson"));

        std::unique_ptr<QNetworkReply> reply(send("GET", server.url(QStringLiteral("/stream"))));
        QElapsedTimer clock;
        clock.start();
        QByteArray received;
        QList<qint64> arrivals;
        connect(reply.get(), &QNetworkReply::readyRead, this, [&] {
            received += reply->readAll();
            // Stamps each newline not yet counted. Two lines arriving in a single read would get
            // the same time, a gap of 0, and fail the checks below.
            while (arrivals.size() < received.count('\n'))
                arrivals.append(clock.elapsed());
        });
        QVERIFY(QTest::qWaitFor([&] { return reply->isFinished(); }, 5000));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        // Bytes read here get no arrival time, so a line first seen at this point would leave
        // arrivals short of 3.
        received += reply->readAll();
        QCOMPARE(received, QByteArray("{\"n\":1}\n{\"n\":2}\n{\"n\":3}\n"));
        QCOMPARE(arrivals.size(), 3);
        // Each line was read well before the next one was sent.
        QVERIFY2(
            arrivals.at(1) - arrivals.at(0) >= 300, qPrintable(QString::number(arrivals.at(1))));
        // The scripted gap is 400 ms; asking for 300 leaves 100 ms for uneven scheduling.
        QVERIFY(arrivals.at(2) - arrivals.at(1) >= 300);
    }

    void delayedReply()
    {
        HttpServer server;
        server.enqueue(Reply::text(200, QStringLiteral("late")).delayed(400));
        QElapsedTimer clock;
        clock.start();
        QNetworkReply* reply = send("GET", server.url(QStringLiteral("/slow")));
        // Returns when the request has been recorded, which happens before the delayed answer, so
        // the reply must still be pending on the next line.
        QVERIFY(server.waitForRequests(1));
        QVERIFY(!reply->isFinished());
        const Result result = finish(reply);
        // Slightly under the scripted 400 ms, since a timer may fire a little early.
        QVERIFY(clock.elapsed() >= 390);
        QCOMPARE(result.status, 200);
        QCOMPARE(result.body, QByteArray("late"));
    }

    void brokenReplies_data()
    {
        QTest::addColumn<Reply>("reply");
        // What must have reached the client before the break. Left empty, it accepts any body, and
        // the size limit of the test still applies.
        QTest::addColumn<QByteArray>("bodyStart");

        // Announces 1000 bytes and sends 100, so the client can tell that the body is incomplete.
        QTest::newRow("cut body") << Reply::cut(200, QByteArray(1000, 'a'), 100) << QByteArray();
        QTest::newRow("closed without a reply") << Reply::drop() << QByteArray();
        // Both lines arrive whole; what is missing is the last chunk, without which a chunked body
        // counts as broken off.
        QTest::newRow("stream ends abruptly")
            << Reply::lines(200, { "one", "two" }, 50).endingAbruptly() << QByteArray("one\ntwo\n");
    }

    void brokenReplies()
    {
        QFETCH(Reply, reply);
        QFETCH(QByteArray, bodyStart);
        HttpServer server;
        // always(): the client resends a request whose connection closed before any reply byte.
        server.always({}, {}, reply);

        QByteArray received;
        std::unique_ptr<QNetworkReply> network(send("GET", server.url(QStringLiteral("/x"))));
        connect(network.get(), &QNetworkReply::readyRead, this,
            [&] { received += network->readAll(); });
        QVERIFY(QTest::qWaitFor([&] { return network->isFinished(); }, 5000));
        received += network->readAll();
        // The three kinds of break all reach the client as the same error.
        QCOMPARE(network->error(), QNetworkReply::RemoteHostClosedError);
        QVERIFY(received.startsWith(bodyStart));
        QVERIFY(received.size() < 1000);
    }

    void holdOpenTimesOut()
    {
        HttpServer server;
        server.always({}, {}, Reply::hold());
        QElapsedTimer clock;
        clock.start();
        // The 300 ms limit is the client's; the server would hold the connection without end.
        const Result result = finish(send("GET", server.url(QStringLiteral("/poll")), {}, 300));
        QVERIFY(result.error == QNetworkReply::OperationCanceledError
            || result.error == QNetworkReply::TimeoutError);
        QVERIFY(clock.elapsed() >= 290);
        // Giving up on its own side does not make the client send the request again.
        QCOMPARE(server.requestCount(), 1);
        // The client's close reaches the server, which forgets the connection.
        QVERIFY(QTest::qWaitFor([&] { return server.openConnections() == 0; }, 2000));
    }

    void releaseClosesHeldConnections()
    {
        HttpServer server;
        server.enqueue(Reply::hold());
        // A bare socket shows the close itself. QNetworkAccessManager would answer it by sending
        // the request again, and the single queued hold() would be gone by then.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.port());
        QVERIFY(socket.waitForConnected(2000));
        socket.write("GET /poll HTTP/1.1\r\nHost: x\r\n\r\n");
        QVERIFY(server.waitForRequests(1));
        // Gives the server time to answer or close wrongly before the state is checked.
        QTest::qWait(100);
        QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);

        server.release();
        QVERIFY(QTest::qWaitFor(
            [&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 2000));
        // A released connection closes without a single byte of a reply.
        QCOMPARE(socket.readAll(), QByteArray());
    }

    void concurrentClients()
    {
        HttpServer server;
        server.always(
            "GET", QStringLiteral("/slow"), Reply::text(200, QStringLiteral("done")).delayed(500));
        QElapsedTimer clock;
        clock.start();
        QList<QNetworkReply*> replies;
        // Four requests stay within the six connections QNetworkAccessManager opens to one host,
        // so none waits for another. The differing queries do not affect the route.
        for (int i = 0; i < 4; ++i)
            replies.append(send("GET", server.url(QStringLiteral("/slow?i=%1").arg(i))));
        // Waiting for the first reply spins the loop for all of them, so the rest are nearly done
        // when their turn comes.
        for (QNetworkReply* reply : replies)
            QCOMPARE(finish(reply).body, QByteArray("done"));
        // One after the other would take 2 s.
        QVERIFY(clock.elapsed() < 1500);
        QSet<int> connections;
        for (const HttpServer::Request& request : server.requests())
            connections.insert(request.connection);
        QCOMPARE(connections.size(), 4);
    }

    void keepAlive_data()
    {
        QTest::addColumn<bool>("keepAlive");
        QTest::newRow("close after each reply") << false;
        QTest::newRow("keep alive") << true;
    }

    void keepAlive()
    {
        QFETCH(bool, keepAlive);
        HttpServer server;
        Reply reply = Reply::text(200, QStringLiteral("ok"));
        // Sets the field directly because the row needs both values; keepingAlive() takes no
        // argument to turn it off.
        reply.keepAlive = keepAlive;
        server.always({}, {}, reply);
        QCOMPARE(fetch("GET", server.url(QStringLiteral("/1"))).body, QByteArray("ok"));
        QCOMPARE(fetch("GET", server.url(QStringLiteral("/2"))).body, QByteArray("ok"));
        QCOMPARE(server.requestCount(), 2);
        // The first fetch is finished before the second starts, so its connection is free for
        // reuse, and the two numbers must match exactly when the server kept it open.
        QCOMPARE(
            server.requests().at(1).connection == server.requests().at(0).connection, keepAlive);
    }

    void destroyedWhileClientsWait_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<Reply>("reply");
        // Announces 9 bytes and sends 3, so the server is still reading when it is destroyed and
        // the scripted reply is not reached.
        QTest::newRow("request half sent")
            << QByteArray("POST /x HTTP/1.1\r\nContent-Length: 9\r\n\r\nabc")
            << Reply::text(200, QStringLiteral("no"));
        QTest::newRow("reply delayed") << QByteArray("GET /x HTTP/1.1\r\n\r\n")
                                       << Reply::text(200, QStringLiteral("no")).delayed(300);
        // The first line goes out at once and the others at about 150 and 300 ms, so the server
        // dies with pieces still due.
        QTest::newRow("stream going on")
            << QByteArray("GET /x HTTP/1.1\r\n\r\n") << Reply::lines(200, { "a", "b", "c" }, 150);
        QTest::newRow("held") << QByteArray("GET /x HTTP/1.1\r\n\r\n") << Reply::hold();
    }

    void destroyedWhileClientsWait()
    {
        QFETCH(QByteArray, request);
        QFETCH(Reply, reply);
        auto server = std::make_unique<HttpServer>();
        server->always({}, {}, reply);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server->port());
        QVERIFY(socket.waitForConnected(2000));
        socket.write(request);
        // Counts connections, not requests, because the half-sent request is never recorded.
        QVERIFY(QTest::qWaitFor([&] { return server->openConnections() == 1; }, 2000));
        // Lets the server read the request and start its delay or stream, yet ends well before the
        // pending 150 and 300 ms timers.
        QTest::qWait(50);

        // Destroying the server must close its connections, which the client sees as a disconnect.
        // The final 400 ms wait then outlasts the longest scripted timer.
        server.reset();
        QVERIFY(QTest::qWaitFor(
            [&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 2000));
        // Timers of the dead server must not fire into freed memory.
        QTest::qWait(400);
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
TAVIO_TEST(HttpServerTest)
#include "HttpServerTest.moc"
