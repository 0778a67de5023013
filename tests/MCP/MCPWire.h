#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>

#include <memory>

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
