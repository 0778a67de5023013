#include "MCP/MCPHTTPServer.h"

#include "MCP/MCPAwait.h"
#include "MCP/MCPHub.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <sys/socket.h>

using namespace Qt::StringLiterals;

// Lives in the server's thread: the listener and every connection.
class MCPServerWorker : public QObject {
public:
    explicit MCPServerWorker(MCPHTTPServer& server)
        : m_server(server)
    {
        QObject::connect(&m_listener, &QTcpServer::newConnection, this, [this] { accept(); });
        QObject::connect(&m_listener, &QTcpServer::acceptError, this, [this] {
            if (m_server.m_onState)
                m_server.m_onState(m_listener.errorString());
        });
    }

    void listen(quint16 port)
    {
        if (!m_listener.listen(QHostAddress::LocalHost, port)) {
            if (m_server.m_onState)
                m_server.m_onState(m_listener.errorString());
            return;
        }
        m_server.m_port = m_listener.serverPort();
        if (m_server.m_onState)
            m_server.m_onState(std::nullopt);
    }

    void close()
    {
        m_listener.close();
        m_server.m_port = -1;
    }

private:
    struct Connection {
        QTcpSocket* socket = nullptr;
        QByteArray buffer;
        bool answered = false; // a whole request came: nothing more is read as a request
    };

    void accept()
    {
        while (QTcpSocket* socket = m_listener.nextPendingConnection()) {
            if (m_open >= m_server.m_maxConnections) {
                drop(socket);
                continue;
            }
            ++m_open;
            socket->setParent(this);
            socket->setReadBufferSize(MCPHTTPServer::readLimit);
            auto connection = std::make_shared<Connection>();
            connection->socket = socket;
            QObject::connect(socket, &QObject::destroyed, this, [this] { --m_open; });
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                [this, connection] { receive(connection); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readChannelFinished, socket, [connection] {
                // The peer stopped sending before a whole request: no reply.
                if (!connection->answered)
                    drop(connection->socket);
            });
            QObject::connect(socket, &QTcpSocket::errorOccurred, socket, [connection] {
                if (!connection->answered)
                    drop(connection->socket);
            });
            QTimer::singleShot(m_server.m_requestTimeoutMs, socket, [connection] {
                if (!connection->answered)
                    drop(connection->socket);
            });
            if (socket->bytesAvailable() > 0)
                receive(connection);
        }
    }

    void receive(const std::shared_ptr<Connection>& connection)
    {
        QTcpSocket* socket = connection->socket;
        if (connection->answered) {
            socket->readAll(); // past the one request: dropped unread
            return;
        }
        while (socket->bytesAvailable() > 0 && !connection->answered) {
            connection->buffer += socket->read(MCPHTTPServer::readLimit);
            const HTTPRequest::Parse parse
                = HTTPRequest::parse(connection->buffer, MCPHTTPServer::bodyLimit);
            switch (parse.kind) {
            case HTTPRequest::Parse::Case::incomplete:
                continue;
            case HTTPRequest::Parse::Case::tooLarge:
                connection->answered = true;
                send(socket, httpResponse(413, {}));
                break;
            case HTTPRequest::Parse::Case::invalid:
                connection->answered = true;
                send(socket, httpResponse(400, {}));
                break;
            case HTTPRequest::Parse::Case::done:
                connection->answered = true;
                connection->buffer.clear();
                serve(socket, parse.request);
                break;
            }
        }
        if (connection->answered)
            socket->readAll();
    }

    void serve(QPointer<QTcpSocket> socket, HTTPRequest request)
    {
        m_server.respond(std::move(request)).then([this, socket](const QByteArray& reply) {
            if (socket)
                send(socket, reply);
        });
    }

    // Writes the reply, then closes: the write side first, then, once the peer is done or the
    // linger ran out, the whole connection.
    void send(QTcpSocket* socket, const QByteArray& reply)
    {
        if (socket->state() != QAbstractSocket::ConnectedState) {
            drop(socket);
            return;
        }
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
            if (socket->bytesToWrite() == 0 && socket->state() == QAbstractSocket::ConnectedState)
                ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
        });
        QTimer::singleShot(m_server.m_lingerMs, socket, [socket] { drop(socket); });
        socket->write(reply);
    }

    // Closes without a reply.
    static void drop(QTcpSocket* socket)
    {
        socket->abort();
        socket->deleteLater();
    }

    MCPHTTPServer& m_server;
    QTcpServer m_listener { this };
    int m_open = 0;
};

const QStringList& MCPHTTPServer::originHosts()
{
    static const QStringList hosts { u"127.0.0.1"_s, u"localhost"_s, u"::1"_s, u"[::1]"_s };
    return hosts;
}

MCPHTTPServer::MCPHTTPServer(quint16 port, MCPHub& hub, Authenticate authenticate, QObject* parent)
    : QObject(parent)
    , m_requestedPort(port)
    , m_hub(&hub)
    , m_authenticate(std::move(authenticate))
    , m_worker(new MCPServerWorker(*this))
{
    m_thread.setObjectName(u"fr.vun.tavio.mcp"_s);
    m_worker->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

MCPHTTPServer::~MCPHTTPServer()
{
    m_thread.quit();
    m_thread.wait();
}

void MCPHTTPServer::start()
{
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, port = m_requestedPort] { worker->listen(port); },
        Qt::QueuedConnection);
}

void MCPHTTPServer::stop()
{
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker] { worker->close(); }, Qt::QueuedConnection);
}

std::optional<quint16> MCPHTTPServer::port() const
{
    const int port = m_port;
    if (port < 0)
        return std::nullopt;
    return quint16(port);
}

QString MCPHTTPServer::originHost(const QString& origin)
{
    const QUrl url(origin, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    // QUrl lower-cases the host: read it from the text as written.
    const qsizetype slashes = origin.indexOf(u"//"_s);
    if (slashes < 0)
        return {};
    QString authority = origin.mid(slashes + 2);
    const qsizetype end = authority.indexOf(QRegularExpression(u"[/?#]"_s));
    if (end >= 0)
        authority.truncate(end);
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0)
        authority.remove(0, at + 1);
    if (authority.startsWith(u'[')) {
        const qsizetype close = authority.indexOf(u']');
        return close < 0 ? QString() : authority.left(close + 1);
    }
    const qsizetype colon = authority.indexOf(u':');
    return colon < 0 ? authority : authority.left(colon);
}

QCoro::Task<QByteArray> MCPHTTPServer::respond(HTTPRequest request)
{
    if (request.path != u"/mcp" && !request.path.startsWith(u"/mcp?"_s))
        co_return httpResponse(404, {});
    if (request.headers.contains(u"origin"_s)
        && !originHosts().contains(originHost(request.headers.value(u"origin"_s))))
        co_return httpResponse(403, {});
    if (request.method != u"POST")
        co_return httpResponse(405, {}, u"application/json"_s, { { u"Allow"_s, u"POST"_s } });

    const QString authorization = request.headers.value(u"authorization"_s);
    std::optional<QString> client;
    if (authorization.left(7).compare(u"bearer "_s, Qt::CaseInsensitive) == 0)
        client = m_authenticate(authorization.mid(7).trimmed());
    if (!client)
        co_return httpResponse(401,
            QByteArray("{\"error\":\"")
                + u"Jeton inconnu : copie-le depuis Tavio, Réglages › Connecteur MCP."_s.toUtf8()
                + "\"}");

    const QPointer<MCPHub> hub = m_hub;
    MCPAwait<std::optional<QByteArray>> answering(m_worker,
        [hub, body = request.body, name = *client](MCPAwait<std::optional<QByteArray>>::Done done) {
            if (!hub)
                return;
            QMetaObject::invokeMethod(
                hub.data(),
                [hub, body, name, done] {
                    if (hub)
                        hub->handle(body, name)
                            .then([done](const std::optional<QByteArray>& bytes) { done(bytes); });
                },
                Qt::QueuedConnection);
        });
    const std::optional<QByteArray> reply = co_await answering;
    co_return reply ? httpResponse(200, *reply) : httpResponse(202, {});
}
