#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>

namespace MCPWire {

// JSON written with single quotes, to keep test sources free of escaped double quotes.
inline QByteArray quotes(const char* text)
{
    QByteArray bytes(text);
    bytes.replace('\'', '"');
    return bytes;
}

// A raw client connection, read from the test's own event loop (the hub runs there too).
struct Client {
    std::unique_ptr<QTcpSocket> socket = std::make_unique<QTcpSocket>();
    QByteArray received;

    bool connect(quint16 port, const QHostAddress& address = QHostAddress::LocalHost)
    {
        QObject::connect(
            socket.get(), &QTcpSocket::readyRead, [this] { received += socket->readAll(); });
        socket->connectToHost(address, port);
        return QTest::qWaitFor(
            [this] { return socket->state() == QAbstractSocket::ConnectedState; }, 3000);
    }
    void send(const QByteArray& bytes)
    {
        socket->write(bytes);
        socket->flush();
    }
    // True once the server has closed (or reset) the connection.
    bool waitClosed(int ms = 5000)
    {
        return QTest::qWaitFor(
            [this] { return socket->state() == QAbstractSocket::UnconnectedState; }, ms);
    }
    bool closed() const { return socket->state() == QAbstractSocket::UnconnectedState; }
};

// A plain socket, for what QTcpSocket cannot do: shut only its sending side, or be opened by
// the thousand. Reading pumps the test's event loop, where the hub answers.
struct RawClient {
    int fd = -1;

    explicit RawClient(quint16 port)
    {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            fd = -1;
        }
        if (fd >= 0)
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    ~RawClient()
    {
        if (fd >= 0)
            ::close(fd);
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return fd >= 0; }
    void send(const QByteArray& bytes) const
    {
        [[maybe_unused]] const ssize_t sent
            = ::send(fd, bytes.constData(), size_t(bytes.size()), 0);
    }
    void halfClose() const { ::shutdown(fd, SHUT_WR); }
    // What came until the server closed; nothing when it had not closed within the time.
    std::optional<QByteArray> untilClosed(int ms = 5000) const
    {
        QByteArray received;
        const bool closed = QTest::qWaitFor(
            [&] {
                char chunk[4096];
                for (;;) {
                    const ssize_t count = ::recv(fd, chunk, sizeof chunk, 0);
                    if (count > 0) {
                        received.append(chunk, count);
                        continue;
                    }
                    return count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
                }
            },
            ms);
        return closed ? std::optional(received) : std::nullopt;
    }
};

// Sends bytes and returns all that came back before the server closed; "<open>" appended when
// it did not close within the time.
inline QByteArray exchange(quint16 port, const QByteArray& bytes, int ms = 5000)
{
    Client client;
    if (!client.connect(port))
        return "<no connection>";
    client.send(bytes);
    if (!client.waitClosed(ms))
        return client.received + "<open>";
    return client.received;
}

inline QByteArray post(
    const QByteArray& body, const QByteArray& token = "good", const QByteArray& extraHeaders = {})
{
    return "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token
        + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + extraHeaders + "\r\n"
        + body;
}

// The body of a whole response.
inline QByteArray bodyOf(const QByteArray& response)
{
    const qsizetype end = response.indexOf("\r\n\r\n");
    return end < 0 ? QByteArray() : response.mid(end + 4);
}

} // namespace MCPWire
