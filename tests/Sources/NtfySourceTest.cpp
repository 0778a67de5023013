#include "Sources/NtfySource.h"
#include "Base/Defaults.h"
#include "Sources/Sleeper.h"
#include "support/FakeReachability.h"
#include "support/HttpServer.h"
#include "support/MemorySecretStore.h"
#include "support/SecretLog.h"
#include "support/TempEnv.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Records every pause. It wakes on the next turn of the event loop, or keeps the wake for the
// test while holding.
class TestSleeper final : public Sleeper {
public:
    void sleep(qint64 ms, QObject* context, std::function<void()> wake) override
    {
        seconds.append(ms / 1000);
        if (holding)
            held.append(std::move(wake));
        else
            QTimer::singleShot(0, context, std::move(wake));
    }

    QList<qint64> seconds;
    bool holding = false;
    QList<std::function<void()>> held;
};

QByteArray line(const QString& event, const QString& id, qint64 time, const QString& title = {})
{
    QByteArray text = "{'id':'" + id.toUtf8() + "','time':" + QByteArray::number(time)
        + ",'event':'" + event.toUtf8() + "','topic':'ops'";
    if (!title.isEmpty())
        text += ",'title':'" + title.toUtf8() + "'";
    return text.replace('\'', '"') + "}";
}

const qint64 start = TestClock::defaultStart().toSecsSinceEpoch();
const QString path = u"/ops,alertes/json"_s;

// One source against a scripted server, with its defaults, clock, sleeper and network state.
struct Rig {
    TempEnv env;
    HttpServer server;
    MemorySecretStore secrets;
    Defaults defaults { env.path(u"defaults.json"_s) };
    TestClock clock;
    TestSleeper sleeper;
    QPointer<FakeReachability> network;
    QList<TavioNotification> received;
    bool receivedOffMainThread = false;
    std::unique_ptr<NtfySource> source;

    Rig()
    {
        source = std::make_unique<NtfySource>(
            NtfyConfig { server.baseUrl().toString(), { u"ops"_s, u"alertes"_s } }, secrets,
            defaults, clock, sleeper, [this] {
                auto monitor = std::make_unique<FakeReachability>();
                network = monitor.get();
                return monitor;
            });
    }

    void start()
    {
        source->start([this](const TavioNotification& n) {
            receivedOffMainThread |= QThread::currentThread() != qApp->thread();
            received.append(n);
        });
    }

    QString key() const { return u"ntfy.cursor."_s + server.baseUrl().toString(); }
    NtfyCursor cursor() const
    {
        return NtfyCursor::from(defaults.dictionary(key()).value_or(QVariantMap()));
    }
    QString since(int request) const
    {
        return server.requests().at(request).queryValue(u"since"_s);
    }
};

} // namespace

class NtfySourceTest : public QObject {
    Q_OBJECT
private:
    // Every secret this class handles is watched in the log, test by test.
    std::optional<SecretLog> m_log;

private Q_SLOTS:
    void init() { m_log.emplace(QList<QByteArray> { "tk_123" }); }
    void cleanup() { m_log.reset(); }

    void resumesFromTheOpenTimeThenFromTheLastMessage()
    {
        Rig rig;
        rig.server.enqueue(
            "GET", path, HttpServer::Reply::lines(200, { line(u"open"_s, u"o1"_s, start - 5) }, 0));
        rig.server.enqueue("GET", path,
            HttpServer::Reply::lines(200,
                { line(u"open"_s, u"o2"_s, start - 4),
                    line(u"message"_s, u"m1"_s, start - 3, u"Un"_s) },
                0));
        rig.server.always("GET", path, HttpServer::Reply::fixed(500));
        QCOMPARE(rig.source->name(), u"ntfy"_s);
        rig.start();

        QVERIFY(rig.server.waitForRequests(3));
        rig.source->stop();
        QCOMPARE(rig.server.requests().at(0).path, path);
        QVERIFY(!rig.server.requests().at(0).query.hasQueryItem(u"since"_s));
        QCOMPARE(rig.since(1), QString::number(start - 5)); // the "open" cursor holds only the time
        QCOMPARE(rig.since(2), u"m1"_s);
        QCOMPARE(rig.cursor(), (NtfyCursor { u"m1"_s, start - 3 }));
        QCOMPARE(rig.received.size(), 1);
        QCOMPARE(rig.received.at(0).id, u"ntfy:m1"_s);
        QCOMPARE(rig.received.at(0).title, u"Un"_s);
        // Short connections do not reset the pause.
        QCOMPARE(rig.sleeper.seconds.mid(0, 2), (QList<qint64> { 1, 2 }));
    }

    void aStaleCursorAsksForEverything()
    {
        Rig rig;
        rig.defaults.set(rig.key(), NtfyCursor { u"old"_s, start - 43201 }.dictionary());
        rig.server.always("GET", path, HttpServer::Reply::fixed(500));
        rig.start();
        QVERIFY(rig.server.waitForRequests(1));
        rig.source->stop();
        QCOMPARE(rig.since(0), u"all"_s);
        QCOMPARE(rig.cursor(), (NtfyCursor { u"old"_s, start - 43201 }));
    }

    void linesSpanningChunksReachTheMainThreadInOrder()
    {
        Rig rig;
        const QByteArray body = line(u"open"_s, u"o"_s, start) + "\n"
            + line(u"message"_s, u"a"_s, start, u"A"_s) + "\r\n"
            + line(u"keepalive"_s, u"k"_s, start) + "\nnot json\n\n"
            + line(u"message"_s, u"b"_s, start, u"B"_s) + "\n"
            + line(u"message"_s, u"c"_s, start, u"C"_s); // the last line has no line end
        QList<HttpServer::Chunk> chunks;
        for (qsizetype at = 0; at < body.size(); at += 37)
            chunks.append({ at == 0 ? 0 : 5, body.mid(at, 37) });
        rig.server.enqueue("GET", path, HttpServer::Reply::streamed(200, chunks));
        rig.server.always("GET", path, HttpServer::Reply::hold());
        rig.start();

        QVERIFY(QTest::qWaitFor([&] { return rig.received.size() == 3; }));
        QVERIFY(!rig.receivedOffMainThread);
        QStringList titles;
        for (const auto& n : rig.received)
            titles.append(n.title);
        QCOMPARE(titles, (QStringList { u"A"_s, u"B"_s, u"C"_s }));
        QVERIFY(rig.server.waitForRequests(2));
        QCOMPARE(rig.since(1), u"c"_s);
        rig.source->stop();
        rig.server.release();
    }

    void anOverlongLineIsSkippedWhole()
    {
        Rig rig;
        // A valid message, but far longer than any ntfy object.
        QByteArray huge = line(u"message"_s, u"big"_s, start, u"Gros"_s);
        huge.chop(1);
        huge += ",\"message\":\"" + QByteArray(3 << 20, 'x');
        QList<HttpServer::Chunk> chunks { { 0, line(u"open"_s, u"o"_s, start) + "\n" } };
        for (qsizetype at = 0; at < huge.size(); at += 256 * 1024)
            chunks.append({ 0, huge.mid(at, 256 * 1024) });
        chunks.append({ 0, "\"}\n" + line(u"message"_s, u"m1"_s, start, u"Après"_s) + "\n" });
        rig.server.enqueue("GET", path, HttpServer::Reply::streamed(200, chunks));
        rig.server.always("GET", path, HttpServer::Reply::hold());
        rig.start();
        QVERIFY(QTest::qWaitFor([&] { return rig.received.size() == 1; }));
        QCOMPARE(rig.received.at(0).title, u"Après"_s);
        rig.source->stop();
        rig.server.release();
    }

    void authorization_data()
    {
        QTest::addColumn<QByteArray>("secret"); // empty: no item
        QTest::addColumn<QByteArray>("header"); // empty: none
        QTest::newRow("token") << "tk_123"_ba
                               << "Bearer tk_123"_ba;
        QTest::newRow("trimmed") << " tk_123\n"_ba
                                 << "Bearer tk_123"_ba;
        QTest::newRow("no item") << QByteArray() << QByteArray();
        QTest::newRow("blank item") << " \n"_ba << QByteArray();
    }

    void authorization()
    {
        QFETCH(QByteArray, secret);
        QFETCH(QByteArray, header);
        Rig rig;
        if (!secret.isEmpty())
            rig.secrets.put(u"tavio"_s, u"ntfy"_s, secret);
        rig.server.always("GET", path, HttpServer::Reply::fixed(401));
        rig.start();
        QVERIFY(rig.server.waitForRequests(1));
        rig.source->stop();
        const auto request = rig.server.requests().at(0);
        QCOMPARE(request.header("Authorization"), header);
        QCOMPARE(request.hasHeader("Authorization"), !header.isEmpty());
    }

    // A token the keyring keeps locked, or a keyring that does not answer: the stream never
    // goes without it, it only pauses and tries again until the token can be read.
    void waitsForItsToken_data()
    {
        QTest::addColumn<bool>("locked"); // else unreachable
        QTest::newRow("locked") << true;
        QTest::newRow("unreachable") << false;
    }

    void waitsForItsToken()
    {
        QFETCH(bool, locked);
        Rig rig;
        rig.secrets.put(u"tavio"_s, u"ntfy"_s, "tk_123");
        if (locked)
            rig.secrets.setLocked(true);
        else
            rig.secrets.setReachable(false);
        rig.sleeper.holding = true;
        rig.server.always("GET", path, HttpServer::Reply::fixed(401));
        rig.start();
        for (int pause = 1; pause <= 2; ++pause) {
            QVERIFY(QTest::qWaitFor([&] { return !rig.sleeper.held.isEmpty(); }, 5000));
            QCOMPARE(rig.server.requestCount(), 0);
            if (pause == 2) {
                rig.secrets.setLocked(false);
                rig.secrets.setReachable(true);
            }
            rig.sleeper.held.takeFirst()();
        }
        QVERIFY(rig.server.waitForRequests(1));
        rig.source->stop();
        QCOMPARE(rig.sleeper.seconds, (QList<qint64> { 1, 2 }));
        QCOMPARE(rig.server.requests().at(0).header("Authorization"), "Bearer tk_123"_ba);
    }

    void theTokenNeverFollowsARedirectElsewhere()
    {
        Rig rig;
        HttpServer other;
        other.always({}, {}, HttpServer::Reply::fixed(200));
        rig.secrets.put(u"tavio"_s, u"ntfy"_s, "tk_123");
        rig.server.always("GET", path,
            HttpServer::Reply::fixed(302).withHeader(
                "Location", other.url(u"/ops/json"_s).toEncoded()));
        rig.start();
        QVERIFY(rig.server.waitForRequests(2));
        rig.source->stop();
        QTest::qWait(50);
        QCOMPARE(other.requestCount(), 0);
    }

    void aCutStreamResumesAfterTheLastDeliveredMessage()
    {
        Rig rig;
        rig.server.enqueue("GET", path,
            HttpServer::Reply::lines(200,
                { line(u"open"_s, u"o"_s, start), line(u"message"_s, u"m1"_s, start + 1),
                    line(u"message"_s, u"m2"_s, start + 2) },
                5)
                .endingAbruptly());
        rig.server.always("GET", path, HttpServer::Reply::hold());
        rig.start();
        QVERIFY(rig.server.waitForRequests(2));
        QCOMPARE(rig.received.size(), 2);
        QCOMPARE(rig.since(1), u"m2"_s);
        QCOMPARE(rig.sleeper.seconds, (QList<qint64> { 1 }));
        rig.source->stop();
        rig.server.release();
    }

    void refusedTokensDoubleThePauseUpToItsCapAndNeverStop()
    {
        Rig rig;
        rig.server.always("GET", path, HttpServer::Reply::fixed(401));
        rig.start();
        QVERIFY(QTest::qWaitFor([&] { return rig.sleeper.seconds.size() >= 12; }));
        QVERIFY(rig.source->isRunning());
        rig.source->stop();
        QCOMPARE(rig.sleeper.seconds.mid(0, 12),
            (QList<qint64> { 1, 2, 4, 8, 16, 32, 64, 128, 256, 300, 300, 300 }));
    }

    void onlyALongHealthyConnectionResetsThePause_data()
    {
        QTest::addColumn<QByteArray>("fourth"); // "open", "plain" (no open) or "cut"
        QTest::addColumn<qint64>("lastedMs");
        QTest::addColumn<QList<qint64>>("pauses");
        QTest::newRow("open, over 30 s")
            << "open"_ba << qint64(30'001) << QList<qint64> { 1, 2, 4, 1, 2 };
        QTest::newRow("open, exactly 30 s")
            << "open"_ba << qint64(30'000) << QList<qint64> { 1, 2, 4, 8, 16 };
        QTest::newRow("no open, over 30 s")
            << "plain"_ba << qint64(60'000) << QList<qint64> { 1, 2, 4, 8, 16 };
        QTest::newRow("open then cut, over 30 s")
            << "cut"_ba << qint64(60'000) << QList<qint64> { 1, 2, 4, 8, 16 };
    }

    void onlyALongHealthyConnectionResetsThePause()
    {
        QFETCH(QByteArray, fourth);
        QFETCH(qint64, lastedMs);
        QFETCH(QList<qint64>, pauses);
        Rig rig;
        int count = 0;
        rig.server.handle("GET", path, [&](const HttpServer::Request&) {
            if (++count != 4)
                return HttpServer::Reply::fixed(401);
            rig.clock.advance(lastedMs);
            if (fourth == "plain")
                return HttpServer::Reply::lines(200, { line(u"keepalive"_s, u"k"_s, start) }, 0);
            auto reply = HttpServer::Reply::lines(200, { line(u"open"_s, u"o"_s, start) }, 0);
            return fourth == "cut" ? reply.endingAbruptly() : reply;
        });
        rig.start();
        QVERIFY(QTest::qWaitFor([&] { return rig.sleeper.seconds.size() >= 5; }));
        rig.source->stop();
        QCOMPARE(rig.sleeper.seconds.mid(0, 5), pauses);
    }

    void theNetworkComingBackReconnectsAtOnce()
    {
        Rig rig;
        rig.sleeper.holding = true;
        rig.server.always("GET", path, HttpServer::Reply::fixed(401));
        rig.start();
        QVERIFY(rig.server.waitForRequests(1));
        QVERIFY(QTest::qWaitFor([&] { return rig.sleeper.seconds.size() == 1; }));
        QVERIFY(rig.network);

        rig.network->setOnline(true); // no change: nothing happens
        QTest::qWait(30);
        QCOMPARE(rig.server.requestCount(), 1);
        rig.network->setOnline(false);
        QVERIFY(!rig.source->isOnline());
        QTest::qWait(30);
        QCOMPARE(rig.server.requestCount(), 1);
        rig.network->setOnline(true);
        QVERIFY(rig.server.waitForRequests(2));
        QVERIFY(QTest::qWaitFor([&] { return rig.sleeper.seconds.size() == 2; }));
        QCOMPARE(rig.sleeper.seconds, (QList<qint64> { 1, 1 })); // a fresh loop starts at 1 s

        // The pause of the replaced loop wakes to nothing.
        rig.sleeper.held.takeFirst()();
        QTest::qWait(30);
        QCOMPARE(rig.server.requestCount(), 2);

        // After stop() the network is no longer watched.
        rig.source->stop();
        QVERIFY(!rig.network);
    }

    void stopDropsQueuedNotificationsAndKeepsTheCursorBehindThem()
    {
        Rig rig;
        const QByteArray body = line(u"open"_s, u"o"_s, start) + "\n"
            + line(u"message"_s, u"m1"_s, start + 1) + "\n" + line(u"message"_s, u"m2"_s, start + 2)
            + "\n" + line(u"message"_s, u"m3"_s, start + 3) + "\n";
        rig.server.enqueue("GET", path, HttpServer::Reply::streamed(200, { { 0, body } }));
        rig.server.always("GET", path, HttpServer::Reply::hold());
        QList<QString> seen;
        rig.source->start([&](const TavioNotification& n) {
            seen.append(n.id);
            rig.source->stop();
        });
        QVERIFY(QTest::qWaitFor([&] { return !seen.isEmpty(); }));
        QTest::qWait(50);
        QCOMPARE(seen, (QList<QString> { u"ntfy:m1"_s }));
        QCOMPARE(rig.cursor(), (NtfyCursor { u"m1"_s, start + 1 }));
        QCOMPARE(rig.server.requestCount(), 1);

        // Started again, it fetches the dropped ones.
        rig.server.clearRequests();
        rig.start();
        QVERIFY(rig.server.waitForRequests(1));
        QCOMPARE(rig.since(0), u"m1"_s);
        rig.source->stop();
        rig.server.release();
    }
};

TAVIO_TEST(NtfySourceTest)
#include "NtfySourceTest.moc"
