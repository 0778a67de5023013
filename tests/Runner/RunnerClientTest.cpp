#include "Runner/RunnerClient.h"
#include "support/HttpServer.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class RunnerClientTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addresses()
    {
        QCOMPARE(RunnerClient::baseURL().toString(), u"http://127.0.0.1:18080"_s);
        QCOMPARE(RunnerClient::apiURL().toString(), u"http://127.0.0.1:18080/api/v1"_s);
        // The key path follows the home folder of the moment.
        TempEnv env;
        QCOMPARE(RunnerClient::keyPath(), env.home() + u"/.config/zulk/api_key"_s);
    }

    void paths_data()
    {
        QTest::addColumn<QUrl>("address");
        QTest::addColumn<bool>("resolve");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        const QUrl api(u"http://127.0.0.1:18080/api/v1"_s);
        QTest::newRow("appended to the API")
            << api << false << u"timings"_s << u"http://127.0.0.1:18080/api/v1/timings"_s;
        QTest::newRow("appended after a trailing slash")
            << QUrl(u"http://127.0.0.1:18080/api/v1/"_s) << false << u"costs/by-project"_s
            << u"http://127.0.0.1:18080/api/v1/costs/by-project"_s;
        QTest::newRow("appended to a bare base")
            << RunnerClient::baseURL() << false << RunnerClient::resource(u"approvals/a/approve"_s)
            << u"http://127.0.0.1:18080/api/v1/approvals/a/approve"_s;
        QTest::newRow("resolved against a bare base")
            << RunnerClient::baseURL() << true << u"projects"_s
            << u"http://127.0.0.1:18080/api/v1/projects"_s;
        QTest::newRow("resolved: the query stays a query")
            << QUrl(u"http://127.0.0.1:18080/"_s) << true << u"runs?limit=20"_s
            << u"http://127.0.0.1:18080/api/v1/runs?limit=20"_s;
        QTest::newRow("resolved: the base's last segment goes")
            << QUrl(u"http://127.0.0.1:9/x/y"_s) << true << u"runs"_s
            << u"http://127.0.0.1:9/x/api/v1/runs"_s;
    }

    void paths()
    {
        QFETCH(QUrl, address);
        QFETCH(bool, resolve);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        const QUrl url = resolve ? RunnerClient::resolved(address, path)
                                 : RunnerClient::appended(address, path);
        QCOMPARE(url.toString(QUrl::FullyEncoded), expected);
    }

    void readKey_data()
    {
        QTest::addColumn<QByteArray>("content"); // "-": no file, "/": a folder
        QTest::addColumn<QString>("expected"); // null: nothing
        QTest::newRow("trimmed") << QByteArray(" \tclé-ruddo\r\n") << u"clé-ruddo"_s;
        QTest::newRow("inner space kept") << QByteArray("a b\n") << u"a b"_s;
        QTest::newRow("blank") << QByteArray(" \n\n") << QString();
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("missing") << QByteArray("-") << QString();
        QTest::newRow("a folder") << QByteArray("/") << QString();
    }

    void readKey()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        TempEnv env;
        const QString path = env.path(u"zulk/api_key"_s);
        if (content == "/")
            QVERIFY(QDir().mkpath(path));
        else if (content != "-")
            QVERIFY(env.writeFile(path, content));
        const std::optional<QString> key = RunnerClient::readKey(path);
        QCOMPARE(key.value_or(QString()), expected);
        QCOMPARE(key.has_value(), !expected.isNull());
    }

    void requestReachesTheRunner_data()
    {
        QTest::addColumn<bool>("named");
        QTest::newRow("named") << true;
        QTest::newRow("unnamed") << false;
    }

    void requestReachesTheRunner()
    {
        QFETCH(bool, named);
        HttpServer runner;
        runner.always("GET", u"/api/v1/projects"_s, HttpServer::Reply::json(200, QByteArray("{}")));
        const QNetworkRequest request = RunnerClient::request(
            RunnerClient::appended(runner.url(u"/api/v1"_s), u"projects"_s), u"s3cr3t"_s, 7000,
            named ? RunnerClient::Source::named : RunnerClient::Source::unnamed);
        QCOMPARE(request.transferTimeout(), 7000);

        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait(5000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        const HttpServer::Request got = runner.lastRequest();
        QCOMPARE(got.header("Authorization"), QByteArray("Bearer s3cr3t"));
        QCOMPARE(got.hasHeader("X-App-Source"), named);
        if (named)
            QCOMPARE(got.header("X-App-Source"), QByteArray("tavio"));
    }
};

TAVIO_TEST(RunnerClientTest)
#include "RunnerClientTest.moc"
