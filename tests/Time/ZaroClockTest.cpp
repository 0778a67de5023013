#include "Tavio/Time/ZaroClock.h"

#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Runner/RunnerClient.h"
#include "Time/Zaro.h"

#include "support/FakeIdle.h"
#include "support/FakeWorkspace.h"
#include "support/HttpServer.h"
#include "support/TaskOutcome.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"
#include "support/ZaroDatabase.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString folder = u"/home/nilo/projets/tavio"_s;

// Every message logged while a test runs, to count the clock's lines and look for the key.
QStringList logged;
QtMessageHandler previousHandler = nullptr;
void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    logged.append(QLatin1String(context.category ? context.category : "") + u": "_s + message);
    if (previousHandler)
        previousHandler(type, context, message);
}

qsizetype keptLines()
{
    return logged.filter(u"fr.vun.tavio.zaro: Ruddo unreachable: "_s).size();
}

// A clock on a scripted runner, a fixture database whose focused folder is `folder`, and
// samples every 20 ms.
struct Rig {
    TempEnv env;
    FakeIdle idle;
    FakeWorkspace workspace;
    Defaults defaults { env.path(u"defaults.json"_s) };
    HttpServer runner;
    RunnerClient client { runner.baseUrl(), keyPath(), 3000 };
    SystemClock time;
    std::unique_ptr<ZaroClock> clock;

    explicit Rig(int sendIntervalMs = 1'000'000)
    {
        ZaroClock::Settings settings;
        settings.database = env.path(u"zaro.sqlite"_s);
        settings.sampleIntervalMs = 20;
        settings.sendIntervalMs = sendIntervalMs;
        ZaroDatabase::write(settings.database,
            ZaroDatabase::manyTabs(3, 1).replace("/home/nilo/projets/tab-1", folder.toUtf8()));
        clock = std::make_unique<ZaroClock>(idle, workspace, defaults, time, client, settings);
        workspace.setFront(QLatin1String(Zaro::bundleID));
    }

    QString keyPath() const { return env.home() + u"/.config/zulk/api_key"_s; }
    void setKey(const QByteArray& key) const { env.writeFile(keyPath(), key); }

    // Samples in the terminal until a stretch of at least 50 ms is pending, then leaves it.
    bool gatherOneStretch()
    {
        clock->start();
        if (!QTest::qWaitFor([&] {
                const auto& pending = clock->clock().pending();
                return pending.size() == 1 && pending.first().seconds >= 0.05;
            }))
            return false;
        workspace.setFront(u"org.gnome.Nautilus"_s);
        const int reads = workspace.frontReads();
        return QTest::qWaitFor([&] { return workspace.frontReads() >= reads + 2; });
    }
};

// Headers other than the two the clock sets and those the HTTP transport always sends.
QStringList extraHeaders(const HttpServer::Request& request)
{
    static const QStringList transport { u"host"_s, u"content-length"_s, u"connection"_s,
        u"accept-encoding"_s, u"accept-language"_s, u"user-agent"_s, u"authorization"_s,
        u"content-type"_s };
    QStringList extra;
    for (const HttpServer::Header& header : request.headers)
        if (!transport.contains(QString::fromLatin1(header.first).toLower()))
            extra.append(QString::fromLatin1(header.first));
    return extra;
}

} // namespace

class ZaroClockTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        logged.clear();
        previousHandler = qInstallMessageHandler(recordMessage);
    }
    void cleanup() { qInstallMessageHandler(previousHandler); }

    void defaults()
    {
        TempEnv env;
        const ZaroClock::Settings settings;
        QCOMPARE(settings.database, Zaro::stateDB());
        QCOMPARE(settings.sampleIntervalMs, 30000);
        QCOMPARE(settings.sendIntervalMs, 300000);
        QCOMPARE(settings.busyTimeoutMs, 200);
        QCOMPARE(settings.maxGap, 90.0);
    }

    void startsOnlyWhenReadyAndOnce()
    {
        Rig rig;
        QVERIFY(!rig.clock->canStart());
        rig.setKey("clé");
        QVERIFY(!rig.clock->canStart());
        rig.workspace.install(QLatin1String(Zaro::bundleID));
        QVERIFY(rig.clock->canStart());

        rig.clock->start();
        rig.clock->start();
        QCOMPARE(rig.clock->findChildren<QTimer*>().size(), 2);
        QVERIFY(QTest::qWaitFor([&] { return rig.idle.reads() >= 3; }));
        QVERIFY(rig.clock->clock().last());
    }

    void sampling_data()
    {
        QTest::addColumn<QVariant>("idleMinutes"); // invalid: not set
        QTest::addColumn<double>("idleSeconds"); // negative: the session cannot tell
        QTest::addColumn<QString>("front"); // empty: no front application
        QTest::addColumn<bool>("reads");

        const QString zaro = QLatin1String(Zaro::bundleID);
        QTest::newRow("unset: below 5 min") << QVariant() << 299.0 << zaro << true;
        QTest::newRow("unset: at 5 min") << QVariant() << 300.0 << zaro << false;
        QTest::newRow("1 is used: below") << QVariant(1) << 59.0 << zaro << true;
        QTest::newRow("1 is used: at") << QVariant(1) << 60.0 << zaro << false;
        QTest::newRow("120 is used: below") << QVariant(120) << 7199.0 << zaro << true;
        QTest::newRow("120 is used: at") << QVariant(120) << 7200.0 << zaro << false;
        QTest::newRow("0 gives 5 min") << QVariant(0) << 299.0 << zaro << true;
        QTest::newRow("0 gives 5 min: at") << QVariant(0) << 300.0 << zaro << false;
        QTest::newRow("negative gives 5 min") << QVariant(-3) << 300.0 << zaro << false;
        QTest::newRow("121 gives 5 min") << QVariant(121) << 300.0 << zaro << false;
        QTest::newRow("121 gives 5 min: below") << QVariant(121) << 299.0 << zaro << true;
        QTest::newRow("another application in front")
            << QVariant() << 0.0 << u"org.gnome.Terminal"_s << false;
        QTest::newRow("no front application") << QVariant() << 0.0 << QString() << false;
        QTest::newRow("idle time unknown") << QVariant() << -1.0 << zaro << false;
    }
    void sampling()
    {
        QFETCH(QVariant, idleMinutes);
        QFETCH(double, idleSeconds);
        QFETCH(QString, front);
        QFETCH(bool, reads);
        Rig rig;
        if (idleMinutes.isValid())
            rig.defaults.set(u"timer.idleMinutes"_s, idleMinutes);
        rig.idle.set(idleSeconds < 0 ? std::nullopt : std::optional<double>(idleSeconds));
        rig.workspace.setFront(front.isEmpty() ? std::nullopt : std::optional<QString>(front));
        rig.clock->start();
        QVERIFY(QTest::qWaitFor([&] { return rig.idle.reads() >= 2; }));
        QCOMPARE(rig.clock->clock().last() ? rig.clock->clock().last()->folder : QString(),
            reads ? folder : QString());
    }

    void delivery_data()
    {
        QTest::addColumn<QByteArray>("key"); // "-": no key file
        QTest::addColumn<QString>("reply"); // "201", "200", "500", "cut", "drop"
        QTest::addColumn<bool>("delivered");
        QTest::newRow("201 delivers") << QByteArray("  clé-ruddo\n") << u"201"_s << true;
        QTest::newRow("200 keeps") << QByteArray("clé-ruddo") << u"200"_s << false;
        QTest::newRow("500 keeps") << QByteArray("clé-ruddo") << u"500"_s << false;
        QTest::newRow("201 broken off keeps") << QByteArray("clé-ruddo") << u"cut"_s << false;
        QTest::newRow("a cut connection keeps") << QByteArray("clé-ruddo") << u"drop"_s << false;
        QTest::newRow("an empty key keeps") << QByteArray(" \n") << u"201"_s << false;
        QTest::newRow("no key file keeps") << QByteArray("-") << u"201"_s << false;
        QTest::newRow("a key of two lines keeps")
            << QByteArray("clé\nX-App-Source: tavio") << u"201"_s << false;
    }
    void delivery()
    {
        QFETCH(QByteArray, key);
        QFETCH(QString, reply);
        QFETCH(bool, delivered);
        Rig rig;
        if (key != "-")
            rig.setKey(key);
        const QByteArray record = "{\"id\":1}";
        if (reply == u"cut")
            rig.runner.always("POST", u"/api/v1/timings"_s, HttpServer::Reply::cut(201, record, 3));
        else if (reply == u"drop")
            rig.runner.always("POST", u"/api/v1/timings"_s, HttpServer::Reply::drop());
        else
            rig.runner.always(
                "POST", u"/api/v1/timings"_s, HttpServer::Reply::json(reply.toInt(), record));
        QVERIFY(rig.gatherOneStretch());
        const QList<FolderTime> gathered = rig.clock->clock().pending();

        QVERIFY(Tasks::result(rig.clock->send()));

        QCOMPARE(rig.clock->clock().pending(), delivered ? QList<FolderTime>() : gathered);
        QCOMPARE(keptLines(), delivered ? 0 : 1);
        if (!delivered)
            QVERIFY(logged.contains(u"fr.vun.tavio.zaro: Ruddo unreachable: 1 Zaro blocks kept"_s));
        const bool sent = key.trimmed() != "-" && !key.trimmed().isEmpty() && !key.contains("\nX");
        QCOMPARE(rig.runner.requestCount() > 0, sent);
        if (sent) {
            const HttpServer::Request request = rig.runner.requests().first();
            QCOMPARE(request.method, QByteArray("POST"));
            QCOMPARE(request.header("Authorization"), "Bearer " + key.trimmed());
            QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
            QCOMPARE(extraHeaders(request), QStringList());
            QCOMPARE(request.json(), QJsonDocument(timingBody(gathered.first()).toQt().toObject()));
        }
        for (const QString& line : std::as_const(logged))
            QVERIFY2(!line.contains(u"clé"_s), qPrintable(line));
    }

    void nothingToSendSendsNothing()
    {
        Rig rig;
        rig.setKey("clé");
        QVERIFY(Tasks::result(rig.clock->send()));
        QCOMPARE(rig.runner.requestCount(), 0);
        QCOMPARE(keptLines(), 0);
    }

    // Samples go on while a send waits: the kept stretches go back ahead of the new one, which
    // keeps growing.
    void keptStretchesGoAheadOfNewOnes()
    {
        Rig rig;
        rig.setKey("clé");
        rig.runner.enqueue("POST", u"/api/v1/timings"_s,
            HttpServer::Reply::json(500, QByteArray("{}")).delayed(300));
        rig.clock->start();
        QVERIFY(QTest::qWaitFor([&] { return !rig.clock->clock().pending().isEmpty(); }));
        QVERIFY(Tasks::result(rig.clock->send()));

        const QList<FolderTime> pending = rig.clock->clock().pending();
        QCOMPARE(pending.size(), 2);
        QVERIFY(rig.clock->clock().running());
        QVERIFY(pending[1].start >= pending[0].start.addMSecs(qint64(pending[0].seconds * 1000)));
        const double before = pending[1].seconds;
        QVERIFY(
            QTest::qWaitFor([&] { return rig.clock->clock().pending().last().seconds > before; }));
        QCOMPARE(rig.clock->clock().pending().first(), pending[0]);
        QCOMPARE(keptLines(), 1);
    }

    void timersSampleAndSendOnTheirOwn()
    {
        Rig rig(200);
        rig.setKey("clé");
        rig.runner.always(
            "POST", u"/api/v1/timings"_s, HttpServer::Reply::json(201, QByteArray("{}")));
        rig.clock->start();
        QVERIFY(rig.runner.waitForRequests(1));
        const QJsonObject body = rig.runner.requests().first().json().object();
        QCOMPARE(body.value(u"folder"_s).toString(), folder);
        QCOMPARE(body.value(u"label"_s).toString(), u"zaro"_s);
        QVERIFY(body.value(u"ms"_s).toInteger() > 0);
    }
};

TAVIO_TEST(ZaroClockTest)
#include "ZaroClockTest.moc"
