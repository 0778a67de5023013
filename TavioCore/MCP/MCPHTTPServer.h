#pragma once

#include "MCP/HTTPRequest.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class MCPHub;
class MCPServerLoop;

// The MCP endpoint: HTTP/1.1 on 127.0.0.1 only, one request per connection, path "/mcp",
// loopback origins, POST, a bearer token and a protocol revision the hub speaks, then the
// hub's answer. Listens and serves its connections on one thread of its own; the hub stays in
// its own thread and must outlive the server.
class MCPHTTPServer : public QObject {
    Q_OBJECT

public:
    // The client holding the token; called on the server's thread.
    using Authenticate = std::function<std::optional<QString>(const QString& token)>;
    // Nothing when listening, else the failure's text; called on the server's thread.
    using OnState = std::function<void(std::optional<QString> failure)>;

    static constexpr qsizetype readLimit = 65'536;
    static constexpr qsizetype bodyLimit = 1'048'576;
    static const QStringList& originHosts();

    // Port 0 lets the system choose. Nothing listens before start().
    MCPHTTPServer(quint16 port, MCPHub& hub, Authenticate authenticate, QObject* parent = nullptr);
    ~MCPHTTPServer() override;

    // The settings below are read by start().
    void setOnState(OnState onState) { m_onState = std::move(onState); }
    // A connection whose head has not ended in this time (2 s unless set) is closed unanswered.
    void setHeadTimeoutMs(int ms) { m_headTimeoutMs = ms; }
    // A body not whole this long after its head (10 s unless set) is closed unanswered.
    void setRequestTimeoutMs(int ms) { m_requestTimeoutMs = ms; }
    // Connections still sending their request (256 unless set). One more closes the one that
    // has been sending the longest, so idle sockets never shut a client out. Requests waiting
    // for their answer do not count.
    void setMaxConnections(int count) { m_maxConnections = count; }
    // How long a closing connection's late bytes are read and dropped (1 s unless set), so the
    // reply is not lost to a reset.
    void setLingerMs(int ms) { m_lingerMs = ms; }

    // Once. Reports through onState.
    void start();
    // Stops listening; connections being served finish on their own.
    void stop();
    // The port really listened on; nothing while not listening.
    std::optional<quint16> port() const;

    // The checks, then the hub; the whole response. Call it from a thread with an event loop.
    QCoro::Task<QByteArray> respond(HTTPRequest request);

    // The host of an Origin value as written (case kept); empty when it has none.
    static QString originHost(const QString& origin);

private:
    struct Waiting;
    // The response refusing the request, or nothing with the client's name set.
    std::optional<QByteArray> check(const HTTPRequest& request, QString& client) const;

    quint16 m_requestedPort;
    OnState m_onState;
    int m_headTimeoutMs = 2'000;
    int m_requestTimeoutMs = 10'000;
    int m_maxConnections = 256;
    int m_lingerMs = 1'000;
    QPointer<MCPHub> m_hub;
    Authenticate m_authenticate;
    // Whole, admitted requests of the current wake-up, for the hub; the server's thread only.
    std::vector<Waiting> m_waiting;
    std::unique_ptr<MCPServerLoop> m_loop;
};
