#include "MCP/HTTPRequest.h"

#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

using Headers = QMap<QString, QString>;
Q_DECLARE_METATYPE(HTTPRequest)

namespace {

const QByteArray simple = "POST /mcp HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\n\r\nbody";

HTTPRequest request(const QString& method, const QString& path, QMap<QString, QString> headers,
    const QByteArray& body)
{
    return { method, path, std::move(headers), body };
}

} // namespace

class HTTPRequestTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qsizetype>("limit");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<HTTPRequest>("expected"); // with done only

        const qsizetype mib = 1'048'576;
        const auto done = u"done"_s;
        const auto invalid = u"invalid"_s;
        const auto incomplete = u"incomplete"_s;

        QTest::newRow("simple") << simple << mib << done
                                << request(u"POST"_s, u"/mcp"_s,
                                       { { u"host"_s, u"x"_s }, { u"content-length"_s, u"4"_s } },
                                       "body");
        QTest::newRow("HTTP/1.0, no length, lower-case method, query kept")
            << QByteArray("get /mcp?a=B HTTP/1.0\r\n\r\n") << mib << done
            << request(u"get"_s, u"/mcp?a=B"_s, {}, {});
        QTest::newRow("names trimmed and lowered, values trimmed, last wins")
            << QByteArray("POST /mcp HTTP/1.1\r\n  X-One :  a b  \r\nx-one: c\r\n\r\n") << mib
            << done << request(u"POST"_s, u"/mcp"_s, { { u"x-one"_s, u"c"_s } }, {});
        QTest::newRow("empty header value kept")
            << QByteArray("POST /mcp HTTP/1.1\r\nOrigin:\r\n\r\n") << mib << done
            << request(u"POST"_s, u"/mcp"_s, { { u"origin"_s, QString() } }, {});
        QTest::newRow("empty header name allowed")
            << QByteArray("POST /mcp HTTP/1.1\r\n: v\r\n\r\n") << mib << done
            << request(u"POST"_s, u"/mcp"_s, { { QString(), u"v"_s } }, {});
        QTest::newRow("extra spaces in the request line")
            << QByteArray("POST   /mcp  HTTP/1.1\r\n\r\n") << mib << done
            << request(u"POST"_s, u"/mcp"_s, {}, {});
        QTest::newRow("bytes past the body ignored")
            << QByteArray("POST /mcp HTTP/1.1\r\nContent-Length: 2\r\n\r\nabPOST /x HTTP/1.1")
            << mib << done
            << request(u"POST"_s, u"/mcp"_s, { { u"content-length"_s, u"2"_s } }, "ab");
        QTest::newRow("length with a plus sign")
            << QByteArray("POST /mcp HTTP/1.1\r\nContent-Length: +2\r\n\r\nab") << mib << done
            << request(u"POST"_s, u"/mcp"_s, { { u"content-length"_s, u"+2"_s } }, "ab");
        QTest::newRow("length at the limit")
            << QByteArray("POST /mcp HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc") << qsizetype(3)
            << done << request(u"POST"_s, u"/mcp"_s, { { u"content-length"_s, u"3"_s } }, "abc");
        QTest::newRow("malformed UTF-8 in the head replaced")
            << QByteArray("POST /mcp HTTP/1.1\r\nX: a\xff\r\n\r\n") << mib << done
            << request(u"POST"_s, u"/mcp"_s, { { u"x"_s, u"a\uFFFD"_s } }, {});

        QTest::newRow("nothing yet") << QByteArray() << mib << incomplete << HTTPRequest();
        QTest::newRow("head not finished") << QByteArray("POST /mcp HTTP/1.1\r\nHost: x\r\n") << mib
                                           << incomplete << HTTPRequest();
        QTest::newRow("body short")
            << QByteArray("POST /mcp HTTP/1.1\r\nContent-Length: 5\r\n\r\nabcd") << mib
            << incomplete << HTTPRequest();
        QTest::newRow("head of 16384 bytes without end")
            << QByteArray(16'384, 'a') << mib << incomplete << HTTPRequest();
        QTest::newRow("head over 16384 bytes")
            << QByteArray(16'385, 'a') << mib << invalid << HTTPRequest();
        // The limit does not depend on where a read happened to end.
        const QByteArray line = "POST /mcp HTTP/1.1\r\nX: ";
        const auto padded
            = [&](qsizetype headSize) { return line + QByteArray(headSize - line.size(), 'a'); };
        QTest::newRow("long head that ends is still too long") << padded(20'000) + "\r\n\r\n"
                                                               << mib << invalid << HTTPRequest();
        QTest::newRow("head of 16384 bytes then its blank line")
            << padded(16'384) + "\r\n\r\n"
            << mib << done
            << request(
                   u"POST"_s, u"/mcp"_s, { { u"x"_s, QString(16'384 - line.size(), u'a') } }, {});
        QTest::newRow("head of 16385 bytes then its blank line") << padded(16'385) + "\r\n\r\n"
                                                                 << mib << invalid << HTTPRequest();
        QTest::newRow("blank line begun at the limit may still end")
            << padded(16'384) + "\r\n\r" << mib << incomplete << HTTPRequest();
        QTest::newRow("blank line begun past the limit")
            << padded(16'385) + "\r\n\r" << mib << invalid << HTTPRequest();

        QTest::newRow("bare LF request")
            << QByteArray("POST /mcp HTTP/1.1\nHost: x\n\n") << mib << invalid << HTTPRequest();
        QTest::newRow("bare LF, head not finished")
            << QByteArray("POST /mcp HTTP/1.1\n") << mib << invalid << HTTPRequest();
        QTest::newRow("bare LF ending the head")
            << QByteArray("POST /mcp HTTP/1.1\r\nHost: x\r\n\n") << mib << invalid << HTTPRequest();
        QTest::newRow("LF in the body is the body's")
            << QByteArray("POST /mcp HTTP/1.1\r\nContent-Length: 2\r\n\r\n\n\n") << mib << done
            << request(u"POST"_s, u"/mcp"_s, { { u"content-length"_s, u"2"_s } }, "\n\n");
        QTest::newRow("two origins")
            << QByteArray("POST /mcp HTTP/1.1\r\nOrigin: http://evil.example\r\n"
                          "origin: http://localhost\r\n\r\n")
            << mib << invalid << HTTPRequest();

        QTest::newRow("two pieces")
            << QByteArray("POST /mcp\r\n\r\n") << mib << invalid << HTTPRequest();
        QTest::newRow("four pieces")
            << QByteArray("POST /mcp x HTTP/1.1\r\n\r\n") << mib << invalid << HTTPRequest();
        QTest::newRow("HTTP/2") << QByteArray("POST /mcp HTTP/2.0\r\n\r\n") << mib << invalid
                                << HTTPRequest();
        QTest::newRow("version in lower case")
            << QByteArray("POST /mcp http/1.1\r\n\r\n") << mib << invalid << HTTPRequest();
        QTest::newRow("tab is no separator")
            << QByteArray("POST\t/mcp\tHTTP/1.1\r\n\r\n") << mib << invalid << HTTPRequest();
        QTest::newRow("empty first line")
            << QByteArray("\r\nPOST /mcp HTTP/1.1\r\n\r\n") << mib << invalid << HTTPRequest();
        QTest::newRow("header without colon") << QByteArray("POST /mcp HTTP/1.1\r\nHost x\r\n\r\n")
                                              << mib << invalid << HTTPRequest();
        QTest::newRow("transfer-encoding, any value")
            << QByteArray("POST /mcp HTTP/1.1\r\nTransfer-Encoding: identity\r\n\r\n") << mib
            << invalid << HTTPRequest();
        QTest::newRow("transfer-encoding with a length") << QByteArray(
            "POST /mcp HTTP/1.1\r\nContent-Length: 1\r\ntransfer-encoding: "
            "chunked\r\n\r\na") << mib << invalid << HTTPRequest();
        for (const char* length :
            { "-1", "abc", "", "1.0", "0x10", "1 2", "+", "+-1", "99999999999999999999" }) {
            QTest::addRow("length '%s'", length)
                << "POST /mcp HTTP/1.1\r\nContent-Length: " + QByteArray(length) + "\r\n\r\n"
                << mib << invalid << HTTPRequest();
        }
        QTest::newRow("length over the limit")
            << QByteArray("POST /mcp HTTP/1.1\r\nContent-Length: 1048577\r\n\r\n") << mib
            << u"tooLarge"_s << HTTPRequest();
        QTest::newRow("length -0 is zero")
            << QByteArray("POST /mcp HTTP/1.1\r\nContent-Length: -0\r\n\r\n") << mib << done
            << request(u"POST"_s, u"/mcp"_s, { { u"content-length"_s, u"-0"_s } }, {});
    }

    void parse()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qsizetype, limit);
        QFETCH(QString, kind);
        QFETCH(HTTPRequest, expected);

        const HTTPRequest::Parse result = HTTPRequest::parse(bytes, limit);
        QCOMPARE(toString(result.kind), kind);
        if (kind == u"done") {
            QCOMPARE(result.request.method, expected.method);
            QCOMPARE(result.request.path, expected.path);
            QCOMPARE(result.request.headers, expected.headers);
            QCOMPARE(result.request.body, expected.body);
        }
    }

    // Every proper prefix is incomplete; only the last byte completes the request.
    void parse_oneBytePieces()
    {
        QByteArray buffer;
        for (qsizetype i = 0; i < simple.size(); ++i) {
            buffer += simple[i];
            const auto result = HTTPRequest::parse(buffer, 1'048'576);
            if (i + 1 < simple.size() && result.kind != HTTPRequest::Parse::Case::incomplete)
                QFAIL(qPrintable(u"byte %1 gave %2"_s.arg(i).arg(toString(result.kind))));
        }
        QVERIFY(HTTPRequest::parse(buffer, 1'048'576).kind == HTTPRequest::Parse::Case::done);
    }

    void response_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Headers>("headers");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("200 with body")
            << 200 << QByteArray("{}") << QMap<QString, QString>()
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n"
                          "Content-Type: application/json\r\n\r\n{}");
        QTest::newRow("empty body has no type")
            << 202 << QByteArray() << QMap<QString, QString>()
            << QByteArray(
                   "HTTP/1.1 202 Accepted\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        QTest::newRow("extra headers sorted")
            << 405 << QByteArray()
            << QMap<QString, QString> { { u"Z"_s, u"1"_s }, { u"Allow"_s, u"POST"_s } }
            << QByteArray("HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\nConnection: "
                          "close\r\nAllow: POST\r\nZ: 1\r\n\r\n");
        QTest::newRow("other code") << 500 << QByteArray() << QMap<QString, QString>()
                                    << QByteArray("HTTP/1.1 500 Error\r\nContent-Length: 0\r\n"
                                                  "Connection: close\r\n\r\n");
    }

    void response()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(Headers, headers);
        QFETCH(QByteArray, expected);
        QCOMPARE(httpResponse(status, body, u"application/json"_s, headers), expected);
    }

    void reasons()
    {
        const QList<QPair<int, QString>> table { { 200, u"OK"_s }, { 202, u"Accepted"_s },
            { 400, u"Bad Request"_s }, { 401, u"Unauthorized"_s }, { 403, u"Forbidden"_s },
            { 404, u"Not Found"_s }, { 405, u"Method Not Allowed"_s },
            { 413, u"Payload Too Large"_s }, { 418, u"Error"_s } };
        for (const auto& [code, reason] : table)
            QCOMPARE(httpReason(code), reason);
    }
};

TAVIO_TEST(HTTPRequestTest)
#include "HTTPRequestTest.moc"
