#include "support/HttpServer.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

bool sameName(const QByteArray& a, const QByteArray& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool hasHeader(const QList<HttpServer::Header>& headers, const QByteArray& name)
{
    return std::any_of(headers.cbegin(), headers.cend(),
        [&](const HttpServer::Header& header) { return sameName(header.first, name); });
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 410:
        return "Gone";
    case 413:
        return "Content Too Large";
    case 422:
        return "Unprocessable Content";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Status";
    }
}

// A head larger than this is refused, so a runaway client cannot grow the buffer for ever.
constexpr qsizetype maxHeadSize = 1 << 20;

} // namespace

// One accepted connection: reads requests, hands each to the server, sends the reply it gets.
class HttpConnection final : public QObject {
public:
    using Answer = std::function<HttpServer::Reply(HttpServer::Request)>;
    using Closed = std::function<void(HttpConnection*)>;

    HttpConnection(
        QTcpSocket* socket, int id, const QElapsedTimer& clock, Answer answer, Closed closed);
    ~HttpConnection() override;

    void release();

private:
    enum class State { Head, Body, Replying, Holding, Closing };

    void onReadyRead();
    void onDisconnected();
    void parse();
    bool parseHead();
    bool parseBody();
    void fail(int status);
    void after(int ms, std::function<void()> step);
    void sendHead();
    void sendNextChunk();
    void sendPiece(const QByteArray& data);
    void finishReply();
    void closeGracefully();
    void write(const QByteArray& bytes);

    QTcpSocket* m_socket;
    int m_id;
    const QElapsedTimer& m_clock;
    Answer m_answer;
    Closed m_closed;
    QTimer m_timer;
    std::function<void()> m_step;

    State m_state = State::Head;
    QByteArray m_buffer;
    HttpServer::Request m_request;
    bool m_chunkedBody = false;
    qint64 m_remaining
        = 0; // body bytes left, or in a chunked body the current chunk's (-1: size line next)
    bool m_inTrailers = false;

    HttpServer::Reply m_reply;
    bool m_headOnly = false;
    qsizetype m_nextChunk = 0;
};

HttpConnection::HttpConnection(
    QTcpSocket* socket, int id, const QElapsedTimer& clock, Answer answer, Closed closed)
    : m_socket(socket)
    , m_id(id)
    , m_clock(clock)
    , m_answer(std::move(answer))
    , m_closed(std::move(closed))
{
    m_socket->setParent(this);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        std::function<void()> step = std::exchange(m_step, nullptr);
        if (step)
            step();
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &HttpConnection::onDisconnected);
    // Bytes may have arrived before the connections above, and the peer may even be gone.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_socket->state() != QAbstractSocket::ConnectedState)
                onDisconnected();
            else if (m_socket->bytesAvailable() > 0)
                onReadyRead();
        },
        Qt::QueuedConnection);
}

HttpConnection::~HttpConnection()
{
    m_timer.stop();
    disconnect(m_socket, nullptr, this, nullptr);
    m_socket->abort();
}

void HttpConnection::release()
{
    if (m_state == State::Holding)
        closeGracefully();
}

void HttpConnection::onReadyRead()
{
    if (m_state == State::Closing) {
        m_socket->readAll();
        return;
    }
    m_buffer += m_socket->readAll();
    parse();
}

void HttpConnection::onDisconnected()
{
    m_state = State::Closing;
    m_timer.stop();
    if (Closed closed = std::exchange(m_closed, nullptr))
        closed(this);
}

void HttpConnection::parse()
{
    while (m_state == State::Head || m_state == State::Body) {
        if (m_state == State::Head) {
            if (!parseHead())
                return;
            continue;
        }
        if (!parseBody())
            return;
        m_request.receivedAt = QDateTime::currentDateTimeUtc();
        m_request.receivedMs = m_clock.elapsed();
        m_request.connection = m_id;
        m_headOnly = m_request.method == "HEAD";
        m_reply = m_answer(std::exchange(m_request, HttpServer::Request()));
        m_state = State::Replying;
        m_nextChunk = 0;
        after(m_reply.delayMs, [this] { sendHead(); });
    }
}

bool HttpConnection::parseHead()
{
    // Empty lines before a request line are allowed (RFC 9112, section 2.2).
    while (m_buffer.startsWith("\r\n"))
        m_buffer.remove(0, 2);
    const qsizetype end = m_buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        if (m_buffer.size() > maxHeadSize)
            fail(431);
        return false;
    }
    const QByteArray head = m_buffer.left(end);
    m_buffer.remove(0, end + 4);

    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/1.")) {
        fail(400);
        return false;
    }
    HttpServer::Request& request = m_request;
    request.method = requestLine.at(0);
    request.target = requestLine.at(1);
    request.version = requestLine.at(2);
    const qsizetype question = request.target.indexOf('?');
    request.path
        = QUrl::fromPercentEncoding(question < 0 ? request.target : request.target.left(question));
    request.query
        = QUrlQuery(question < 0 ? QString() : QString::fromUtf8(request.target.mid(question + 1)));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            fail(400);
            return false;
        }
        request.headers.append({ line.left(colon).trimmed(), line.mid(colon + 1).trimmed() });
    }

    m_chunkedBody = request.header("Transfer-Encoding").toLower().contains("chunked");
    m_inTrailers = false;
    if (m_chunkedBody) {
        m_remaining = -1;
    } else if (request.hasHeader("Content-Length")) {
        bool ok = false;
        m_remaining = request.header("Content-Length").toLongLong(&ok);
        if (!ok || m_remaining < 0) {
            fail(400);
            return false;
        }
    } else {
        m_remaining = 0;
    }
    if (sameName(request.header("Expect"), "100-continue"))
        write("HTTP/1.1 100 Continue\r\n\r\n");
    m_state = State::Body;
    return true;
}

bool HttpConnection::parseBody()
{
    if (!m_chunkedBody) {
        if (m_buffer.size() < m_remaining)
            return false;
        m_request.body = m_buffer.left(m_remaining);
        m_buffer.remove(0, m_remaining);
        return true;
    }
    for (;;) {
        if (m_inTrailers) {
            const qsizetype eol = m_buffer.indexOf("\r\n");
            if (eol < 0)
                return false;
            m_buffer.remove(0, eol + 2);
            if (eol == 0)
                return true;
            continue;
        }
        if (m_remaining < 0) {
            const qsizetype eol = m_buffer.indexOf("\r\n");
            if (eol < 0)
                return false;
            QByteArray sizeLine = m_buffer.left(eol);
            m_buffer.remove(0, eol + 2);
            if (const qsizetype semicolon = sizeLine.indexOf(';'); semicolon >= 0)
                sizeLine.truncate(semicolon);
            bool ok = false;
            const qint64 size = sizeLine.trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0) {
                fail(400);
                return false;
            }
            if (size == 0)
                m_inTrailers = true;
            else
                m_remaining = size;
            continue;
        }
        if (m_buffer.size() < m_remaining + 2)
            return false;
        if (m_buffer.mid(m_remaining, 2) != "\r\n") {
            fail(400);
            return false;
        }
        m_request.body += m_buffer.left(m_remaining);
        m_buffer.remove(0, m_remaining + 2);
        m_remaining = -1;
    }
}

void HttpConnection::fail(int status)
{
    m_state = State::Replying;
    m_headOnly = false;
    m_reply = HttpServer::Reply::text(status, QStringLiteral("Malformed request\n"));
    m_nextChunk = 0;
    sendHead();
}

void HttpConnection::after(int ms, std::function<void()> step)
{
    if (ms <= 0) {
        step();
        return;
    }
    m_step = std::move(step);
    m_timer.start(ms);
}

void HttpConnection::sendHead()
{
    using Reply = HttpServer::Reply;
    if (m_state == State::Closing)
        return;
    if (m_reply.kind == Reply::Kind::Drop) {
        closeGracefully();
        return;
    }
    if (m_reply.kind == Reply::Kind::Hold) {
        m_state = State::Holding;
        return;
    }

    const bool keepAlive = m_reply.keepAlive && m_reply.framing != Reply::Framing::Close;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(m_reply.status) + ' '
        + reasonPhrase(m_reply.status) + "\r\n";
    for (const HttpServer::Header& header : std::as_const(m_reply.headers))
        head += header.first + ": " + header.second + "\r\n";
    if (m_reply.framing == Reply::Framing::Length
        && !hasHeader(m_reply.headers, "Content-Length")) {
        qsizetype length = m_reply.body.size();
        for (const HttpServer::Chunk& chunk : std::as_const(m_reply.chunks))
            length += chunk.data.size();
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    }
    if (m_reply.framing == Reply::Framing::Chunked
        && !hasHeader(m_reply.headers, "Transfer-Encoding"))
        head += "Transfer-Encoding: chunked\r\n";
    if (!hasHeader(m_reply.headers, "Connection"))
        head += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    head += "\r\n";
    write(head);

    if (m_headOnly) {
        finishReply();
        return;
    }
    if (m_reply.framing == Reply::Framing::Length && m_reply.cutAfter >= 0) {
        write(m_reply.body.left(m_reply.cutAfter));
        closeGracefully();
        return;
    }
    if (!m_reply.body.isEmpty())
        sendPiece(m_reply.body);
    sendNextChunk();
}

void HttpConnection::sendNextChunk()
{
    if (m_state == State::Closing)
        return;
    if (m_nextChunk >= m_reply.chunks.size()) {
        finishReply();
        return;
    }
    const HttpServer::Chunk chunk = m_reply.chunks.at(m_nextChunk++);
    after(chunk.delayMs, [this, data = chunk.data] {
        sendPiece(data);
        sendNextChunk();
    });
}

void HttpConnection::sendPiece(const QByteArray& data)
{
    if (data.isEmpty())
        return; // in a chunked body an empty chunk would end it
    if (m_reply.framing == HttpServer::Reply::Framing::Chunked)
        write(QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n");
    else
        write(data);
}

void HttpConnection::finishReply()
{
    using Reply = HttpServer::Reply;
    if (m_state == State::Closing)
        return;
    if (m_reply.framing == Reply::Framing::Chunked && !m_headOnly) {
        if (m_reply.abruptEnd) {
            closeGracefully();
            return;
        }
        write("0\r\n\r\n");
    }
    if (!m_reply.keepAlive || m_reply.framing == Reply::Framing::Close) {
        closeGracefully();
        return;
    }
    // A request already buffered behind this one is read once this call has unwound.
    m_state = State::Head;
    QMetaObject::invokeMethod(
        this, [this] { parse(); }, Qt::QueuedConnection);
}

void HttpConnection::closeGracefully()
{
    if (m_state == State::Closing)
        return;
    m_state = State::Closing;
    m_timer.stop();
    // Sends what is still buffered, then closes; disconnected() follows.
    m_socket->disconnectFromHost();
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        onDisconnected();
}

void HttpConnection::write(const QByteArray& bytes)
{
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    m_socket->write(bytes);
    // Hands the bytes to the system now, so each streamed piece leaves on its own.
    m_socket->flush();
}

// The request

QByteArray HttpServer::Request::header(const QByteArray& name) const
{
    for (const Header& h : headers) {
        if (sameName(h.first, name))
            return h.second;
    }
    return {};
}

bool HttpServer::Request::hasHeader(const QByteArray& name) const
{
    return ::hasHeader(headers, name);
}

QList<QByteArray> HttpServer::Request::headerValues(const QByteArray& name) const
{
    QList<QByteArray> values;
    for (const Header& h : headers) {
        if (sameName(h.first, name))
            values.append(h.second);
    }
    return values;
}

QString HttpServer::Request::queryValue(const QString& key) const
{
    if (!query.hasQueryItem(key))
        return {};
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

QJsonDocument HttpServer::Request::json() const
{
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(body, &error);
    return error.error == QJsonParseError::NoError ? document : QJsonDocument();
}

QString HttpServer::Request::formValue(const QString& key) const
{
    QByteArray encoded = body;
    encoded.replace('+', "%20");
    const QUrlQuery form(QString::fromUtf8(encoded));
    if (!form.hasQueryItem(key))
        return {};
    return form.queryItemValue(key, QUrl::FullyDecoded);
}

// Replies

HttpServer::Reply HttpServer::Reply::fixed(
    int status, const QByteArray& body, const QByteArray& contentType)
{
    Reply reply;
    reply.status = status;
    reply.body = body;
    if (!contentType.isEmpty())
        reply.headers.append({ "Content-Type", contentType });
    return reply;
}

HttpServer::Reply HttpServer::Reply::text(int status, const QString& text)
{
    return fixed(status, text.toUtf8(), "text/plain; charset=utf-8");
}

HttpServer::Reply HttpServer::Reply::json(int status, const QByteArray& json)
{
    return fixed(status, json, "application/json");
}

HttpServer::Reply HttpServer::Reply::json(int status, const QJsonObject& object)
{
    return json(status, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

HttpServer::Reply HttpServer::Reply::json(int status, const QJsonArray& array)
{
    return json(status, QJsonDocument(array).toJson(QJsonDocument::Compact));
}

HttpServer::Reply HttpServer::Reply::streamed(
    int status, const QList<Chunk>& chunks, Framing framing, const QByteArray& contentType)
{
    Reply reply = fixed(status, {}, contentType);
    reply.chunks = chunks;
    reply.framing = framing;
    return reply;
}

HttpServer::Reply HttpServer::Reply::lines(int status, const QList<QByteArray>& lines,
    int intervalMs, Framing framing, const QByteArray& contentType)
{
    QList<Chunk> chunks;
    for (const QByteArray& line : lines)
        chunks.append({ chunks.isEmpty() ? 0 : intervalMs, line + '\n' });
    return streamed(status, chunks, framing, contentType);
}

HttpServer::Reply HttpServer::Reply::cut(int status, const QByteArray& body, qsizetype sentBytes)
{
    Reply reply = fixed(status, body);
    reply.cutAfter = qBound(qsizetype(0), sentBytes, body.size());
    return reply;
}

HttpServer::Reply HttpServer::Reply::drop()
{
    Reply reply;
    reply.kind = Kind::Drop;
    return reply;
}

HttpServer::Reply HttpServer::Reply::hold()
{
    Reply reply;
    reply.kind = Kind::Hold;
    return reply;
}

HttpServer::Reply& HttpServer::Reply::withHeader(const QByteArray& name, const QByteArray& value)
{
    headers.append({ name, value });
    return *this;
}

HttpServer::Reply& HttpServer::Reply::delayed(int ms)
{
    delayMs = ms;
    return *this;
}

HttpServer::Reply& HttpServer::Reply::keepingAlive()
{
    keepAlive = true;
    return *this;
}

HttpServer::Reply& HttpServer::Reply::endingAbruptly()
{
    abruptEnd = true;
    return *this;
}

// The server

HttpServer::HttpServer(QObject* parent)
    : HttpServer(QHostAddress(QHostAddress::LocalHost), parent)
{
}

HttpServer::HttpServer(const QHostAddress& address, QObject* parent)
    : QObject(parent)
{
    m_started.start();
    connect(&m_listener, &QTcpServer::newConnection, this, &HttpServer::onNewConnection);
    if (!m_listener.listen(address, 0))
        qWarning("HttpServer: cannot listen on %s: %s", qPrintable(address.toString()),
            qPrintable(m_listener.errorString()));
}

QHostAddress HttpServer::elsewhere()
{
    return QHostAddress(QStringLiteral("127.0.0.2"));
}

HttpServer::~HttpServer()
{
    m_listener.close();
    qDeleteAll(std::exchange(m_connections, {}));
}

bool HttpServer::isListening() const
{
    return m_listener.isListening();
}

quint16 HttpServer::port() const
{
    return m_listener.serverPort();
}

QUrl HttpServer::baseUrl() const
{
    return QUrl(
        QStringLiteral("http://%1:%2").arg(m_listener.serverAddress().toString()).arg(port()));
}

QUrl HttpServer::url(const QString& pathAndQuery) const
{
    return QUrl(baseUrl().toString() + pathAndQuery);
}

void HttpServer::enqueue(const QByteArray& method, const QString& path, const Reply& reply)
{
    route(method, path).queue.append(reply);
}

void HttpServer::enqueue(const Reply& reply)
{
    enqueue({}, {}, reply);
}

void HttpServer::always(const QByteArray& method, const QString& path, const Reply& reply)
{
    route(method, path).fallback = [reply](const Request&) { return reply; };
}

void HttpServer::handle(const QByteArray& method, const QString& path, Handler handler)
{
    route(method, path).fallback = std::move(handler);
}

void HttpServer::setDefaultReply(const Reply& reply)
{
    m_defaultReply = reply;
}

HttpServer::Request HttpServer::lastRequest() const
{
    return m_requests.isEmpty() ? Request() : m_requests.last();
}

bool HttpServer::waitForRequests(int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return m_requests.size() >= count; }, timeoutMs);
}

void HttpServer::release()
{
    const QList<HttpConnection*> connections = m_connections;
    for (HttpConnection* connection : connections)
        connection->release();
}

void HttpServer::onNewConnection()
{
    while (QTcpSocket* socket = m_listener.nextPendingConnection()) {
        auto* connection = new HttpConnection(
            socket, ++m_connectionCount, m_started,
            [this](Request request) { return answer(std::move(request)); },
            [this](HttpConnection* closed) { onConnectionClosed(closed); });
        connection->setParent(this);
        m_connections.append(connection);
    }
}

void HttpServer::onConnectionClosed(HttpConnection* connection)
{
    m_connections.removeOne(connection);
    connection->deleteLater();
}

HttpServer::Reply HttpServer::answer(Request request)
{
    m_requests.append(request);
    Q_EMIT requestReceived(request);

    Route* best = nullptr;
    int bestScore = -1;
    for (Route& candidate : m_routes) {
        if (!candidate.method.isEmpty() && candidate.method != request.method)
            continue;
        if (!candidate.path.isEmpty() && candidate.path != request.path)
            continue;
        if (candidate.queue.isEmpty() && !candidate.fallback)
            continue;
        const int score = (candidate.path.isEmpty() ? 0 : 2) + (candidate.method.isEmpty() ? 0 : 1);
        if (score > bestScore) {
            best = &candidate;
            bestScore = score;
        }
    }
    if (!best) {
        if (m_defaultReply)
            return *m_defaultReply;
        return Reply::text(404,
            QStringLiteral("No reply scripted for %1 %2\n")
                .arg(QString::fromLatin1(request.method), request.path));
    }
    if (!best->queue.isEmpty())
        return best->queue.takeFirst();
    // A copy: the handler may script more replies, which can move the routes.
    const Handler handler = best->fallback;
    return handler(request);
}

HttpServer::Route& HttpServer::route(const QByteArray& method, const QString& path)
{
    for (Route& existing : m_routes) {
        if (existing.method == method && existing.path == path)
            return existing;
    }
    m_routes.append({ method, path, {}, {} });
    return m_routes.last();
}
