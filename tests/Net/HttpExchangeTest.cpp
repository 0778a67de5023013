#include "Net/HttpExchange.h"

#include "support/HttpServer.h"
#include "support/TaskOutcome.h"
#include "support/TestMain.h"

#include <QNetworkAccessManager>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using Reply = HttpServer::Reply;

class HttpExchangeTest : public QObject {
    Q_OBJECT

private:
    QNetworkAccessManager m_network;

    TaskOutcome<HttpAnswer> exchange(
        const QUrl& url, const QByteArray& method = "GET", const QByteArray& body = {})
    {
        QNetworkRequest request(url);
        request.setTransferTimeout(2000);
        return Tasks::run(Http::exchange(m_network, request, method, body));
    }

private Q_SLOTS:
    // Any status is an answer; only a 2xx status whose body broke off is cut.
    void answers_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("cut");
        QTest::newRow("200") << Reply::text(200, u"bonjour"_s) << 200 << QByteArray("bonjour")
                             << false;
        QTest::newRow("404 with a body")
            << Reply::fixed(404, "absent") << 404 << QByteArray("absent") << false;
        QTest::newRow("500") << Reply::fixed(500) << 500 << QByteArray() << false;
        QTest::newRow("200 cut short")
            << Reply::cut(200, "0123456789", 4) << 200 << QByteArray("0123") << true;
        QTest::newRow("302 not followed here") << Reply::fixed(302).withHeader("Location",
            "/ailleurs") << 302 << QByteArray() << false;
    }
    void answers()
    {
        QFETCH(Reply, reply);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, cut);
        HttpServer server;
        server.enqueue("GET", u"/x"_s, reply);
        server.always("GET", u"/ailleurs"_s, Reply::text(200, u"suivi"_s));
        m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        const TaskOutcome<HttpAnswer> outcome = exchange(server.url(u"/x"_s));
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->status, status);
        QCOMPARE(outcome.value->body, body);
        QCOMPARE(outcome.value->isCut(), cut);
        if (cut)
            QVERIFY(!outcome.value->failure().description().isEmpty());
    }

    void methodAndBodyGoOut()
    {
        HttpServer server;
        server.always("", u"/x"_s, Reply::fixed(204));
        QCOMPARE(exchange(server.url(u"/x"_s), "PATCH", "{\"a\":1}").value->status, 204);
        QCOMPARE(exchange(server.url(u"/x"_s)).value->status, 204);
        QCOMPARE(server.requests().at(0).method, QByteArray("PATCH"));
        QCOMPARE(server.requests().at(0).body, QByteArray("{\"a\":1}"));
        QCOMPARE(server.requests().at(1).method, QByteArray("GET"));
        QVERIFY(server.requests().at(1).body.isEmpty());
    }

    // No HTTP answer at all is a transport failure, with the transport's own text.
    void noAnswerThrows_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("description");
        QTest::newRow("refused") << u"refused"_s
                                 << u"Connexion refusée : le serveur ne répond pas."_s;
        QTest::newRow("dropped") << u"dropped"_s << u"Le serveur a coupé la connexion."_s;
        QTest::newRow("silent") << u"silent"_s << u"Le serveur n’a pas répondu à temps."_s;
    }
    void noAnswerThrows()
    {
        QFETCH(QString, how);
        QFETCH(QString, description);
        QUrl url;
        auto server = std::make_unique<HttpServer>();
        if (how == u"refused") {
            url = server->url(u"/x"_s);
            server.reset();
        } else {
            server->always("", u""_s, how == u"dropped" ? Reply::drop() : Reply::hold());
            url = server->url(u"/x"_s);
        }
        const TaskOutcome<HttpAnswer> outcome = exchange(url);
        const std::optional<TransportFailure> failure = outcome.failure<TransportFailure>();
        QVERIFY(failure);
        QCOMPARE(failure->description(), description);
    }
};

TAVIO_TEST(HttpExchangeTest)
#include "HttpExchangeTest.moc"
