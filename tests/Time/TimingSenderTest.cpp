#include "Time/TimingSender.h"
#include "support/HttpServer.h"
#include "support/TempEnv.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

const QDateTime base = QDateTime(QDate(2026, 1, 5), QTime(10, 0), QTimeZone::utc());

Session session(int hour, const QString& project, int seconds, bool sent = false)
{
    Session s(base.addSecs(hour * 3600), u"S%1"_s.arg(hour));
    if (!project.isEmpty())
        s.projectID = project;
    s.end = s.start.addSecs(seconds);
    s.segments.append(
        Segment { u"Xcode"_s, std::nullopt, std::nullopt, s.start, s.start.addSecs(seconds) });
    if (sent)
        s.sentToRuddo = true;
    return s;
}

QStringList sentFlags(const SessionStore& store)
{
    QStringList out;
    for (const Session& s : store.loadAll())
        out.append(s.sentToRuddo.value_or(false) ? u"sent"_s : u"-"_s);
    return out;
}

} // namespace

class TimingSenderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void postsOneRecord_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("201") << 201 << true;
        QTest::newRow("200 is not stored") << 200 << false;
        QTest::newRow("500") << 500 << false;
    }

    void postsOneRecord()
    {
        QFETCH(int, status);
        QFETCH(bool, accepted);
        TempEnv env;
        HttpServer server;
        server.enqueue(
            "POST", u"/api/v1/timings"_s, HttpServer::Reply::json(status, QByteArray("{}")));
        QNetworkAccessManager network;
        TimingSender sender(
            SessionStore(env.path(u"s.json"_s)), server.url(u"/api/v1"_s),
            [] { return std::optional<QString>(u" key-123\n"_s); }, &network);

        std::optional<bool> result;
        Json record = Json::object();
        record.insert(u"kind"_s, u"human"_s);
        sender.post(record, [&result](bool ok) { result = ok; });
        QVERIFY(QTest::qWaitFor([&result] { return result.has_value(); }, 5000));
        QCOMPARE(*result, accepted);
        const HttpServer::Request request = server.lastRequest();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, u"/api/v1/timings"_s);
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer key-123"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QVERIFY(!request.hasHeader("X-App-Source"));
        QCOMPARE(request.body, QByteArray("{\"kind\":\"human\"}"));
    }

    void unreachableOrNoKeyIsFalse()
    {
        TempEnv env;
        QNetworkAccessManager network;
        HttpServer server;
        server.always("", u""_s, HttpServer::Reply::drop());
        QList<int> requests;
        for (const auto& key : { std::optional<QString>(), std::optional<QString>(u"  "_s),
                 std::optional<QString>(u"k"_s) }) {
            TimingSender sender(
                SessionStore(env.path(u"s.json"_s)), server.url(u"/api/v1"_s),
                [key] { return key; }, &network);
            std::optional<bool> result;
            sender.post(Json::object(), [&result](bool ok) { result = ok; });
            QVERIFY(QTest::qWaitFor([&result] { return result.has_value(); }, 5000));
            QVERIFY(!*result);
            requests.append(server.requestCount());
        }
        // Without a key nothing is sent.
        QCOMPARE(requests[0], 0);
        QCOMPARE(requests[1], 0);
        QVERIFY(requests[2] > 0);
    }

    void sendsPendingAndMarksThem()
    {
        TempEnv env;
        const SessionStore store(env.path(u"sessions.json"_s));
        // Sent already, qualifies, no project, too short, qualifies but refused.
        store.save({ session(0, u"p"_s, 120, true), session(1, u"p"_s, 90), session(2, {}, 600),
            session(3, u"p"_s, 59), session(4, u"q"_s, 300) });
        HttpServer server;
        server.handle("POST", u"/api/v1/timings"_s, [](const HttpServer::Request& request) {
            return HttpServer::Reply::fixed(
                request.json().object().value(u"project_id"_s) == u"q"_s ? 500 : 201);
        });
        QNetworkAccessManager network;
        TimingSender sender(
            store, server.url(u"/api/v1"_s), [] { return std::optional<QString>(u"k"_s); },
            &network);
        QSignalSpy finished(&sender, &TimingSender::finished);
        QSignalSpy marked(&sender, &TimingSender::marked);

        sender.sendPending();
        sender.sendPending(); // under way: ignored
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0].toInt(), 1);
        QCOMPARE(marked.size(), 1);
        QCOMPARE(server.requestCount(), 2);
        QCOMPARE(server.requests()[0].json().object().value(u"label"_s).toString(), u"S1"_s);
        QCOMPARE(sentFlags(store), (QStringList { u"sent"_s, u"sent"_s, u"-"_s, u"-"_s, u"-"_s }));

        // The refused one is offered again, the accepted one is not.
        sender.sendPending();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 5000);
        QCOMPARE(server.requestCount(), 3);
        QCOMPARE(server.lastRequest().json().object().value(u"project_id"_s).toString(), u"q"_s);
    }

    void acceptedLogIsNotPostedAgainWhenTheSaveFails()
    {
        TempEnv env;
        const SessionStore store(env.path(u"sessions.json"_s));
        store.save({ session(1, u"p"_s, 90) });
        HttpServer server;
        server.always("POST", u"/api/v1/timings"_s, HttpServer::Reply::fixed(201));
        QNetworkAccessManager network;
        TimingSender sender(
            store, server.url(u"/api/v1"_s), [] { return std::optional<QString>(u"k"_s); },
            &network);
        QSignalSpy finished(&sender, &TimingSender::finished);
        QSignalSpy failed(&sender, &TimingSender::saveFailed);

        // The file is spoilt while each log is on its way, so it cannot be marked.
        const QString path = store.path();
        const auto spoil = connect(
            &server, &HttpServer::requestReceived, this, [&path] { TestFiles::put(path, "[{"); });
        sender.sendPending();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
        QCOMPARE(failed.size(), 1);
        QVERIFY(failed[0][0].toString().startsWith(
            u"Temps envoyés à Ruddo, mais sessions.json n'a pas pu être mis à jour : sessions.json est illisible"_s));
        QCOMPARE(TestFiles::contents(path), QByteArray("[{"));

        // A second session is posted; the first is not posted again, and the failure to mark both
        // is not shown a second time.
        TestFiles::put(
            path, SessionStore::encode({ session(1, u"p"_s, 90), session(2, u"p"_s, 90) }));
        sender.sendPending();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 5000);
        QCOMPARE(server.requestCount(), 2);
        QCOMPARE(server.lastRequest().json().object().value(u"label"_s).toString(), u"S2"_s);
        QCOMPARE(failed.size(), 1);

        // Readable again: both are marked without any further post.
        disconnect(spoil);
        TestFiles::put(
            path, SessionStore::encode({ session(1, u"p"_s, 90), session(2, u"p"_s, 90) }));
        sender.sendPending();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 3, 5000);
        QCOMPARE(server.requestCount(), 2);
        QCOMPARE(sentFlags(store), (QStringList { u"sent"_s, u"sent"_s }));
        QCOMPARE(failed.size(), 1);
    }
};

TAVIO_TEST(TimingSenderTest)
#include "TimingSenderTest.moc"
