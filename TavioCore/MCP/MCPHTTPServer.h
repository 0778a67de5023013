#pragma once

#include "MCP/HTTPRequest.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <functional>
#include <optional>

class MCPHub;
class MCPServerWorker;

// The MCP endpoint: HTTP/1.1 on 127.0.0.1 only, one request per connection, path "/mcp",
// loopback origins, POST and a bearer token, then the hub's answer. Listens and serves its
// connections in a thread of its own; the hub stays in its own thread.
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

    // The settings below are set before start(): the server's thread reads them unguarded.
    void setOnState(OnState onState) { m_onState = std::move(onState); }
    // A connection that has not delivered a whole request in this time (10 s unless set) is
    // closed unanswered.
    void setRequestTimeoutMs(int ms) { m_requestTimeoutMs = ms; }
    // Connections open at once (256 unless set); those beyond are closed at once.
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

    // The checks, then the hub; the whole response. Runs on the server's thread.
    QCoro::Task<QByteArray> respond(HTTPRequest request);

    // The host of an Origin value as written (case kept); empty when it has none.
    static QString originHost(const QString& origin);

private:
    friend class MCPServerWorker;

    quint16 m_requestedPort;
    OnState m_onState;
    int m_requestTimeoutMs = 10'000;
    int m_maxConnections = 256;
    int m_lingerMs = 1'000;
    QPointer<MCPHub> m_hub;
    Authenticate m_authenticate;
    QThread m_thread;
    MCPServerWorker* m_worker;
    std::atomic<int> m_port { -1 };
};
