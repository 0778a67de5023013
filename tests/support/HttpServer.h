#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <optional>

class HttpConnection;

// A scripted HTTP/1.1 server on 127.0.0.1 that stands in for an outside service. It records
// every request and answers each with the next reply scripted for its route. It lives in the
// thread that creates it: tests spin the event loop (QTest::qWaitFor, QSignalSpy::wait).
//
// Note for tests of failures: QNetworkAccessManager sends a request again (up to twice) when the
// connection closes before any byte of a reply; script drop() with always() when every attempt
// must fail.
class HttpServer : public QObject {
    Q_OBJECT

public:
    using Header = QPair<QByteArray, QByteArray>;

    struct Request {
        QByteArray method;
        QByteArray target; // as sent: path and raw query
        QByteArray version; // "HTTP/1.1"
        QString path; // percent-decoded, without the query
        QUrlQuery query; // read values with QUrl::FullyDecoded, or queryValue()
        QList<Header> headers; // as sent, in order
        QByteArray body; // whole, chunked transfer decoded
        QDateTime receivedAt; // UTC, once the whole request had arrived
        qint64 receivedMs = 0; // the same moment, in ms since the server started
        int connection = 0; // which connection carried it: 1 for the first accepted, then 2…

        // The first value of a header, by case-insensitive name; empty when absent.
        QByteArray header(const QByteArray& name) const;
        bool hasHeader(const QByteArray& name) const;
        QList<QByteArray> headerValues(const QByteArray& name) const;
        // A query item, fully decoded; null when absent.
        QString queryValue(const QString& key) const;
        // The body parsed as JSON; null when it is not JSON.
        QJsonDocument json() const;
        // The body as an application/x-www-form-urlencoded form; a value, fully decoded.
        QString formValue(const QString& key) const;
    };

    // A piece of a streamed reply, sent delayMs after the previous one (or after the head).
    struct Chunk {
        int delayMs = 0;
        QByteArray data;
    };

    struct Reply {
        enum class Kind {
            Answer, // a status, headers and a body
            Drop, // closes the connection without answering
            Hold, // never answers, until release() or the server goes away
        };
        enum class Framing {
            Length, // Content-Length
            Chunked, // Transfer-Encoding: chunked, one HTTP chunk per Chunk
            Close, // no length: the body ends when the connection closes
        };

        Kind kind = Kind::Answer;
        int status = 200;
        QList<Header> headers; // sent as given, after the status line
        QByteArray body; // sent right after the head
        QList<Chunk> chunks; // sent after the body, each after its delay
        Framing framing = Framing::Length;
        int delayMs = 0; // before anything is sent
        qsizetype cutAfter = -1; // Length: close after this many bytes of the body
        bool abruptEnd = false; // Chunked: close after the chunks, without the last chunk
        bool keepAlive = false; // keep the connection for the next request (not with Close)

        static Reply fixed(
            int status, const QByteArray& body = {}, const QByteArray& contentType = {});
        static Reply text(int status, const QString& text);
        static Reply json(int status, const QByteArray& json);
        static Reply json(int status, const QJsonObject& object);
        static Reply json(int status, const QJsonArray& array);
        // A body sent piece by piece.
        static Reply streamed(int status, const QList<Chunk>& chunks,
            Framing framing = Framing::Chunked, const QByteArray& contentType = {});
        // Each line followed by "\n", the first right away and the others intervalMs apart
        // (a JSON stream, server-sent events).
        static Reply lines(int status, const QList<QByteArray>& lines, int intervalMs,
            Framing framing = Framing::Chunked, const QByteArray& contentType = {});
        // Announces the whole body's length but sends only sentBytes of it, then closes.
        static Reply cut(int status, const QByteArray& body, qsizetype sentBytes);
        static Reply drop();
        static Reply hold();

        Reply& withHeader(const QByteArray& name, const QByteArray& value);
        Reply& delayed(int ms);
        Reply& keepingAlive();
        Reply& endingAbruptly();
    };

    using Handler = std::function<Reply(const Request&)>;

    // Listens at once on 127.0.0.1, on a port the system picks.
    explicit HttpServer(QObject* parent = nullptr);
    // Listens on another loopback address, such as elsewhere(): another origin than every
    // server on 127.0.0.1, reached without a name to resolve.
    explicit HttpServer(const QHostAddress& address, QObject* parent = nullptr);
    ~HttpServer() override;

    // 127.0.0.2.
    static QHostAddress elsewhere();

    bool isListening() const;
    quint16 port() const;
    // "http://127.0.0.1:<port>" (or the address listened on)
    QUrl baseUrl() const;
    // The base address with a path and an optional query: url(u"/v1/x?a=b"_s).
    QUrl url(const QString& pathAndQuery) const;

    // Routes: an empty method or path matches any. A request takes the reply of the most specific
    // route that has one (method and path, then path, then method, then any); a route's queued
    // replies go first, in order, then its always() reply or handler; then the default reply.
    void enqueue(const QByteArray& method, const QString& path, const Reply& reply);
    void enqueue(const Reply& reply);
    void always(const QByteArray& method, const QString& path, const Reply& reply);
    void handle(const QByteArray& method, const QString& path, Handler handler);
    // The reply when no route has one; by default 404 with a line saying so.
    void setDefaultReply(const Reply& reply);

    const QList<Request>& requests() const { return m_requests; }
    // The last request; an empty one when none came.
    Request lastRequest() const;
    int requestCount() const { return int(m_requests.size()); }
    // Spins the event loop until count requests in all have arrived; false on time-out.
    bool waitForRequests(int count, int timeoutMs = 5000);
    void clearRequests() { m_requests.clear(); }

    // Connections accepted and not yet closed.
    int openConnections() const { return int(m_connections.size()); }
    // Closes every connection held by a hold() reply.
    void release();

Q_SIGNALS:
    // Emitted before the request is answered, so a slot may still script its reply.
    void requestReceived(const HttpServer::Request& request);

private:
    struct Route {
        QByteArray method;
        QString path;
        QList<Reply> queue;
        Handler fallback;
    };

    void onNewConnection();
    void onConnectionClosed(HttpConnection* connection);
    Reply answer(Request request);
    Route& route(const QByteArray& method, const QString& path);

    QTcpServer m_listener;
    QElapsedTimer m_started;
    QList<Route> m_routes;
    std::optional<Reply> m_defaultReply;
    QList<Request> m_requests;
    QList<HttpConnection*> m_connections;
    int m_connectionCount = 0;
};
