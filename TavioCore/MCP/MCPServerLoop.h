#pragma once

#include "MCP/HTTPRequest.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The MCP server's own thread: the listener and every connection on one epoll loop, one
// request per connection. No timer or object is made per connection: each stage keeps its
// connections in arrival order, so the first of each is always the next to run out of time.
class MCPServerLoop {
public:
    struct Settings {
        int headTimeoutMs = 2'000; // from the connection to its head's blank line
        int requestTimeoutMs = 10'000; // from the head to the end of its body
        int lingerMs = 1'000; // late bytes read and dropped after a reply
        int maxReading = 256; // connections still sending their request
        qsizetype readLimit = 65'536; // bytes of one read
        qsizetype bodyLimit = 1'048'576;
        int backlog = 4'096; // the system caps it at net.core.somaxconn
    };

    class Mailbox;

    // A whole request waiting for its reply; answer() may be called from any thread, once.
    // Answering a connection that is gone, or a loop that is gone, does nothing.
    class Pending {
    public:
        void answer(QByteArray response) const;

    private:
        friend class MCPServerLoop;
        std::shared_ptr<Mailbox> m_mailbox;
        quint64 m_connection = 0;
    };

    // Gets every whole request on the loop's thread; the response at once, or nothing to
    // answer later through the Pending.
    using Serve = std::function<std::optional<QByteArray>(const Pending&, HTTPRequest)>;
    // Nothing when listening, else why the listener failed; on the loop's thread.
    using OnState = std::function<void(std::optional<QString> failure)>;

    // afterRound runs on the loop's thread once the events of one wake-up are all handled: the
    // time to hand on together what serve gathered.
    MCPServerLoop(QString threadName, Serve serve, std::function<void()> afterRound = {});
    // Closes every connection; replies still on their way are dropped.
    ~MCPServerLoop();
    MCPServerLoop(const MCPServerLoop&) = delete;
    MCPServerLoop& operator=(const MCPServerLoop&) = delete;

    // Listens on 127.0.0.1 at the port, then reports through onState.
    void start(quint16 port, Settings settings, OnState onState);
    // Stops accepting; connections already open finish on their own.
    void stopListening();
    std::optional<quint16> port() const;

private:
    struct Connection;
    struct Queue {
        Connection* first = nullptr;
        Connection* last = nullptr;
        qsizetype size = 0;
        void push(Connection* connection);
        void remove(Connection* connection);
    };
    enum class Stage { head, body, serving, writing, closing };

    void run();
    void runMail();
    void listen(quint16 port);
    void accept();
    void dispatch(quint64 key, quint32 events);
    void receive(Connection& connection, quint32 events);
    void decide(Connection& connection, const HTTPRequest::Parse& parse);
    void reply(Connection& connection, QByteArray response);
    void flush(Connection& connection);
    void drain(Connection& connection);
    void enter(Connection& connection, Stage stage);
    void close(Connection& connection);
    // Makes room by closing the connection that has been sending its request the longest.
    bool evictOne();
    void expire(qint64 now);
    int nextTimeout(qint64 now) const;
    Queue* queueOf(Stage stage);
    qint64 timeoutOf(Stage stage) const;

    Serve m_serve;
    std::function<void()> m_afterRound;
    Settings m_settings;
    OnState m_onState;
    std::shared_ptr<Mailbox> m_mailbox;
    int m_epoll = -1;
    int m_listener = -1;
    int m_reserve = -1; // a spare descriptor, given up to refuse a connection when none is left
    std::atomic<int> m_port { -1 };
    std::vector<Connection*> m_byDescriptor;
    QByteArray m_chunk; // one read's bytes
    quint32 m_generation = 0;
    Queue m_queues[5];
    bool m_quit = false;
    std::unique_ptr<QThread> m_thread;
};
