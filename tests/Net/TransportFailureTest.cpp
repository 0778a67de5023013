#include "Net/TransportFailure.h"

#include "support/TestMain.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace {

// A server on 127.0.0.1 that answers every request with the given bytes, then hangs up.
class CannedServer : public QTcpServer {
public:
    explicit CannedServer(QByteArray answer)
        : m_answer(std::move(answer))
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return; // answer once the request's head is in
                    socket->write(m_answer);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

private:
    QByteArray m_answer;
};

QUrl local(quint16 port)
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(port));
}

std::unique_ptr<QNetworkReply> fetch(QNetworkAccessManager& network, const QUrl& url)
{
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(url)));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!reply->isFinished())
        finished.wait(5000);
    return reply;
}

} // namespace

class TransportFailureTest : public QObject {
    Q_OBJECT

private:
    QNetworkAccessManager m_network;

private Q_SLOTS:
    void initTestCase() { m_network.setProxy(QNetworkProxy::NoProxy); }

    void refusedConnectionIsATransportFailure()
    {
        quint16 port = 0;
        {
            QTcpServer server;
            QVERIFY(server.listen(QHostAddress::LocalHost));
            port = server.serverPort();
        } // closed: the port now refuses
        const auto reply = fetch(m_network, local(port));
        QVERIFY(reply->isFinished());
        const auto failure = TransportFailure::of(*reply);
        QVERIFY(failure);
        QCOMPARE(failure->error(), QNetworkReply::ConnectionRefusedError);
        QVERIFY(!failure->isTimeout());
        QCOMPARE(failure->description(),
            QStringLiteral("Connexion refusée : le serveur ne répond pas."));
        QCOMPARE(QByteArray(failure->what()), failure->description().toUtf8());
    }

    void hangUpWithoutAnswerIsATransportFailure()
    {
        CannedServer server { QByteArray() };
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const auto reply = fetch(m_network, local(server.serverPort()));
        const auto failure = TransportFailure::of(*reply);
        QVERIFY(failure);
        QCOMPARE(failure->error(), QNetworkReply::RemoteHostClosedError);
        QCOMPARE(failure->description(), QStringLiteral("Le serveur a coupé la connexion."));
    }

    void httpErrorStatusIsNoTransportFailure()
    {
        CannedServer server { QByteArray(
            "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n") };
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const auto reply = fetch(m_network, local(server.serverPort()));
        QCOMPARE(reply->error(), QNetworkReply::ContentNotFoundError);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
        QVERIFY(!TransportFailure::of(*reply));
    }

    void successIsNoTransportFailure()
    {
        CannedServer server { QByteArray(
            "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok") };
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const auto reply = fetch(m_network, local(server.serverPort()));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QVERIFY(!TransportFailure::of(*reply));
    }

    void describesInFrench_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("timeout");

        using E = QNetworkReply::NetworkError;
        QTest::newRow("host not found")
            << int(E::HostNotFoundError)
            << QStringLiteral("Serveur introuvable : vérifie l’adresse et le réseau.") << false;
        QTest::newRow("timeout") << int(E::TimeoutError)
                                 << QStringLiteral("Le serveur n’a pas répondu à temps.") << true;
        QTest::newRow("cancelled by the transfer timeout")
            << int(E::OperationCanceledError)
            << QStringLiteral("Le serveur n’a pas répondu à temps.") << true;
        QTest::newRow("TLS") << int(E::SslHandshakeFailedError)
                             << QStringLiteral("Connexion sécurisée impossible (détail).") << false;
        QTest::newRow("no network") << int(E::TemporaryNetworkFailureError)
                                    << QStringLiteral("Pas de réseau pour le moment.") << false;
        QTest::newRow("proxy") << int(E::ProxyNotFoundError)
                               << QStringLiteral("Le proxy refuse la connexion (détail).") << false;
        QTest::newRow("other") << int(E::UnknownNetworkError)
                               << QStringLiteral("Connexion impossible (détail).") << false;
    }

    void describesInFrench()
    {
        QFETCH(int, error);
        QFETCH(QString, description);
        QFETCH(bool, timeout);
        const TransportFailure failure(
            QNetworkReply::NetworkError(error), QStringLiteral("détail"));
        QCOMPARE(failure.description(), description);
        QCOMPARE(failure.isTimeout(), timeout);
        QCOMPARE(failure.detail(), QStringLiteral("détail"));
        const Failure& base = failure;
        QCOMPARE(QString::fromUtf8(base.what()), description);
    }
};

TAVIO_TEST(TransportFailureTest)
#include "TransportFailureTest.moc"
