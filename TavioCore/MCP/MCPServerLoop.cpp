#include "MCP/MCPServerLoop.h"

#include <QByteArrayView>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>

namespace {

constexpr quint64 listenerKey = ~quint64(0);
constexpr quint64 mailKey = ~quint64(0) - 1;
// Edge-triggered: each connection is registered once, for all it may ever wait on.
constexpr quint32 connectionEvents = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
constexpr quint32 inputEvents = EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR;

qint64 nowMs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// Room for the connections a burst opens: the soft limit is often 1024 while the hard one is
// far above it, and the loop waits with epoll, which no descriptor number limits.
void raiseDescriptorLimit()
{
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

QString systemError(int error)
{
    return qt_error_string(error);
}

} // namespace

class MCPServerLoop::Mailbox {
public:
    Mailbox()
        : wake(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
    {
    }
    ~Mailbox()
    {
        if (wake >= 0)
            ::close(wake);
    }

    void postAnswer(quint64 connection, QByteArray response)
    {
        const QMutexLocker locker(&lock);
        if (closed)
            return;
        answers.emplace_back(connection, std::move(response));
        ring();
    }
    void postCommand(std::function<void()> command)
    {
        const QMutexLocker locker(&lock);
        if (closed)
            return;
        commands.push_back(std::move(command));
        ring();
    }

    QMutex lock;
    const int wake; // lives as long as anyone may post
    bool rung = false;
    bool closed = false;
    std::vector<std::pair<quint64, QByteArray>> answers;
    std::vector<std::function<void()>> commands;

private:
    // Once until the loop reads the mail: a burst of answers costs one wake-up.
    void ring()
    {
        if (rung)
            return;
        rung = true;
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wake, &one, sizeof one);
    }
};

struct MCPServerLoop::Connection {
    int fd = -1;
    quint32 generation = 0;
    Stage stage = Stage::head;
    qint64 since = 0; // when it entered its stage
    Connection* previous = nullptr;
    Connection* next = nullptr;
    QByteArray in;
    QByteArray out;
    qsizetype sent = 0;
    bool queued = false;
    bool unread = false; // bytes or an end came that nothing has read yet

    quint64 key() const { return (quint64(generation) << 32) | quint32(fd); }
};

void MCPServerLoop::Pending::answer(QByteArray response) const
{
    if (m_mailbox)
        m_mailbox->postAnswer(m_connection, std::move(response));
}

void MCPServerLoop::Queue::push(Connection* connection)
{
    connection->previous = last;
    connection->next = nullptr;
    if (last)
        last->next = connection;
    else
        first = connection;
    last = connection;
    ++size;
}

void MCPServerLoop::Queue::remove(Connection* connection)
{
    if (connection->previous)
        connection->previous->next = connection->next;
    else
        first = connection->next;
    if (connection->next)
        connection->next->previous = connection->previous;
    else
        last = connection->previous;
    connection->previous = connection->next = nullptr;
    --size;
}

MCPServerLoop::MCPServerLoop(QString threadName, Serve serve, std::function<void()> afterRound)
    : m_serve(std::move(serve))
    , m_afterRound(std::move(afterRound))
    , m_mailbox(std::make_shared<Mailbox>())
{
    m_epoll = epoll_create1(EPOLL_CLOEXEC);
    epoll_event event {};
    event.events = EPOLLIN;
    event.data.u64 = mailKey;
    epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_mailbox->wake, &event);
    m_reserve = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->setObjectName(threadName);
    m_thread->start();
}

MCPServerLoop::~MCPServerLoop()
{
    m_mailbox->postCommand([this] { m_quit = true; });
    m_thread->wait();
    {
        const QMutexLocker locker(&m_mailbox->lock);
        m_mailbox->closed = true;
        m_mailbox->answers.clear();
        m_mailbox->commands.clear();
    }
    for (Connection* connection : m_byDescriptor) {
        if (connection)
            close(*connection);
    }
    if (m_listener >= 0)
        ::close(m_listener);
    if (m_reserve >= 0)
        ::close(m_reserve);
    ::close(m_epoll);
}

void MCPServerLoop::start(quint16 port, Settings settings, OnState onState)
{
    m_mailbox->postCommand([this, port, settings, onState = std::move(onState)] {
        m_settings = settings;
        m_chunk.resize(qsizetype(std::max<qsizetype>(1, settings.readLimit)));
        m_onState = onState;
        listen(port);
    });
}

void MCPServerLoop::stopListening()
{
    m_mailbox->postCommand([this] {
        if (m_listener < 0)
            return;
        ::close(m_listener);
        m_listener = -1;
        m_port = -1;
    });
}

std::optional<quint16> MCPServerLoop::port() const
{
    const int port = m_port;
    if (port < 0)
        return std::nullopt;
    return quint16(port);
}

void MCPServerLoop::run()
{
    epoll_event events[256];
    while (!m_quit) {
        const int count = epoll_wait(m_epoll, events, 256, nextTimeout(nowMs()));
        for (int i = 0; i < count && !m_quit; ++i) {
            const quint64 key = events[i].data.u64;
            if (key == mailKey)
                runMail();
            else if (key == listenerKey)
                accept();
            else
                dispatch(key, events[i].events);
        }
        if (m_afterRound)
            m_afterRound();
        expire(nowMs());
    }
}

void MCPServerLoop::runMail()
{
    std::vector<std::pair<quint64, QByteArray>> answers;
    std::vector<std::function<void()>> commands;
    {
        const QMutexLocker locker(&m_mailbox->lock);
        quint64 count = 0;
        [[maybe_unused]] const ssize_t read = ::read(m_mailbox->wake, &count, sizeof count);
        m_mailbox->rung = false;
        answers.swap(m_mailbox->answers);
        commands.swap(m_mailbox->commands);
    }
    for (auto& command : commands)
        command();
    for (auto& [key, response] : answers) {
        const int fd = int(quint32(key));
        Connection* connection = fd < int(m_byDescriptor.size()) ? m_byDescriptor[fd] : nullptr;
        if (connection && connection->key() == key && connection->stage == Stage::serving)
            reply(*connection, std::move(response));
    }
}

void MCPServerLoop::listen(quint16 port)
{
    raiseDescriptorLimit();
    const auto failed = [this](int error) {
        if (m_listener >= 0)
            ::close(m_listener);
        m_listener = -1;
        if (m_onState)
            m_onState(systemError(error));
    };
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        return failed(errno);
    const int yes = 1;
    setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return failed(errno);
    if (::listen(m_listener, m_settings.backlog) != 0)
        return failed(errno);
    socklen_t length = sizeof address;
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    epoll_event event {};
    event.events = EPOLLIN;
    event.data.u64 = listenerKey;
    if (epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_listener, &event) != 0)
        return failed(errno);
    m_port = ntohs(address.sin_port);
    if (m_onState)
        m_onState(std::nullopt);
}

void MCPServerLoop::accept()
{
    while (m_listener >= 0) {
        const int fd = accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE) {
                if (evictOne())
                    continue;
                // Nothing to give up: refuse this one, or the listener stays ready for ever.
                if (m_reserve >= 0) {
                    ::close(m_reserve);
                    const int refused = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                    if (refused >= 0)
                        ::close(refused);
                    m_reserve = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
                }
            }
            return;
        }
        if (m_queues[int(Stage::head)].size + m_queues[int(Stage::body)].size
            >= m_settings.maxReading)
            evictOne();
        if (fd >= int(m_byDescriptor.size()))
            m_byDescriptor.resize(std::max<size_t>(size_t(fd) + 1, m_byDescriptor.size() * 2));
        auto* connection = new Connection;
        connection->fd = fd;
        connection->generation = ++m_generation;
        m_byDescriptor[fd] = connection;
        epoll_event event {};
        event.events = connectionEvents;
        event.data.u64 = connection->key();
        epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event);
        enter(*connection, Stage::head);
        // The request is often there already.
        receive(*connection, 0);
    }
}

void MCPServerLoop::dispatch(quint64 key, quint32 events)
{
    const int fd = int(quint32(key));
    Connection* connection = fd < int(m_byDescriptor.size()) ? m_byDescriptor[fd] : nullptr;
    if (!connection || connection->key() != key)
        return; // closed earlier in this round
    switch (connection->stage) {
    case Stage::head:
    case Stage::body:
        if (events & inputEvents)
            receive(*connection, events);
        break;
    case Stage::serving:
        // Nothing is read while the reply is made: only a reset peer is heard.
        if (events & (EPOLLERR | EPOLLHUP))
            return close(*connection);
        if (events & inputEvents)
            connection->unread = true;
        break;
    case Stage::writing:
        if (events & EPOLLERR)
            return close(*connection);
        if (events & inputEvents)
            connection->unread = true;
        if (events & EPOLLOUT)
            flush(*connection);
        break;
    case Stage::closing:
        if (events & inputEvents)
            drain(*connection);
        break;
    }
}

void MCPServerLoop::receive(Connection& connection, quint32 events)
{
    for (;;) {
        const ssize_t count = ::read(connection.fd, m_chunk.data(), size_t(m_chunk.size()));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                close(connection); // a read error before a whole request: no reply
            return;
        }
        if (count == 0) {
            close(connection); // the peer stopped before a whole request: no reply
            return;
        }
        connection.in.append(m_chunk.constData(), count);
        const HTTPRequest::Parse parse = HTTPRequest::parse(connection.in, m_settings.bodyLimit);
        if (parse.kind != HTTPRequest::Parse::Case::incomplete) {
            // What may follow is read, and dropped, once the reply is out. A short read
            // emptied the socket: what comes later is heard as a new event, unless it came
            // with this one.
            connection.unread = count == m_chunk.size() || (events & (EPOLLRDHUP | EPOLLHUP));
            decide(connection, parse);
            return;
        }
        if (connection.stage == Stage::head) {
            const QByteArrayView window
                = QByteArrayView(connection.in)
                      .first(std::min(connection.in.size(), HTTPRequest::headLimit + 4));
            if (window.contains(QByteArrayView("\r\n\r\n")))
                enter(connection, Stage::body);
        }
    }
}

void MCPServerLoop::decide(Connection& connection, const HTTPRequest::Parse& parse)
{
    switch (parse.kind) {
    case HTTPRequest::Parse::Case::tooLarge:
        return reply(connection, httpResponse(413, {}));
    case HTTPRequest::Parse::Case::invalid:
        return reply(connection, httpResponse(400, {}));
    case HTTPRequest::Parse::Case::incomplete:
        return;
    case HTTPRequest::Parse::Case::done:
        break;
    }
    connection.in = QByteArray();
    enter(connection, Stage::serving);
    Pending pending;
    pending.m_mailbox = m_mailbox;
    pending.m_connection = connection.key();
    const quint64 key = connection.key();
    std::optional<QByteArray> response = m_serve(pending, parse.request);
    // The serving callback may not close the connection, but stay careful with the slot.
    Connection* still = m_byDescriptor[quint32(key)];
    if (response && still && still->key() == key)
        reply(*still, std::move(*response));
}

void MCPServerLoop::reply(Connection& connection, QByteArray response)
{
    connection.in = QByteArray();
    connection.out = std::move(response);
    connection.sent = 0;
    enter(connection, Stage::writing);
    flush(connection);
}

void MCPServerLoop::flush(Connection& connection)
{
    while (connection.sent < connection.out.size()) {
        const ssize_t count = ::send(connection.fd, connection.out.constData() + connection.sent,
            size_t(connection.out.size() - connection.sent), MSG_NOSIGNAL);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return; // goes on when the socket can take more
            return close(connection);
        }
        connection.sent += count;
    }
    // All written: say so, then read what the peer still sends until it closes, so that its
    // late bytes do not turn the close into a reset that would lose the reply.
    ::shutdown(connection.fd, SHUT_WR);
    connection.out = QByteArray();
    enter(connection, Stage::closing);
    if (connection.unread)
        drain(connection);
}

void MCPServerLoop::drain(Connection& connection)
{
    for (;;) {
        const ssize_t count = ::read(connection.fd, m_chunk.data(), size_t(m_chunk.size()));
        if (count > 0)
            continue;
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            connection.unread = false;
            return;
        }
        return close(connection);
    }
}

MCPServerLoop::Queue* MCPServerLoop::queueOf(Stage stage)
{
    return &m_queues[int(stage)];
}

qint64 MCPServerLoop::timeoutOf(Stage stage) const
{
    switch (stage) {
    case Stage::head:
        return m_settings.headTimeoutMs;
    case Stage::body:
    case Stage::writing:
        return m_settings.requestTimeoutMs;
    case Stage::closing:
        return m_settings.lingerMs;
    case Stage::serving:
        break;
    }
    return -1; // waiting for the person takes as long as it takes
}

void MCPServerLoop::enter(Connection& connection, Stage stage)
{
    if (connection.queued)
        queueOf(connection.stage)->remove(&connection);
    connection.stage = stage;
    connection.since = nowMs();
    queueOf(stage)->push(&connection);
    connection.queued = true;
}

void MCPServerLoop::close(Connection& connection)
{
    queueOf(connection.stage)->remove(&connection);
    ::close(connection.fd);
    m_byDescriptor[connection.fd] = nullptr;
    delete &connection;
}

bool MCPServerLoop::evictOne()
{
    for (Stage stage : { Stage::head, Stage::body }) {
        if (Connection* oldest = queueOf(stage)->first) {
            close(*oldest);
            return true;
        }
    }
    return false;
}

void MCPServerLoop::expire(qint64 now)
{
    for (Stage stage : { Stage::head, Stage::body, Stage::writing, Stage::closing }) {
        const qint64 timeout = timeoutOf(stage);
        Queue* queue = queueOf(stage);
        while (queue->first && now - queue->first->since >= timeout)
            close(*queue->first);
    }
}

int MCPServerLoop::nextTimeout(qint64 now) const
{
    qint64 soonest = -1;
    for (Stage stage : { Stage::head, Stage::body, Stage::writing, Stage::closing }) {
        const Connection* first = m_queues[int(stage)].first;
        if (!first)
            continue;
        const qint64 left = std::max<qint64>(0, first->since + timeoutOf(stage) - now);
        if (soonest < 0 || left < soonest)
            soonest = left;
    }
    return soonest < 0 ? -1 : int(std::min<qint64>(soonest, INT_MAX));
}
