#include "Hub/HubClient.h"
#include "support/HttpServer.h"
#include "support/MemorySecretStore.h"
#include "support/TaskOutcome.h"
#include "support/TempEnv.h"
#include "support/TestClock.h"
#include "support/TestHub.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;
using Reply = HttpServer::Reply;

namespace {

using SetupOutcome = TaskOutcome<std::optional<TavioSetup>>;

SetupOutcome fetch(HubClient& client)
{
    return Tasks::run(client.setup());
}

// The setup read, or nothing when there was none or the call threw.
std::optional<TavioSetup> setupOf(const SetupOutcome& outcome)
{
    return outcome.value.value_or(std::nullopt);
}

std::optional<HubFailure> failureOf(const SetupOutcome& outcome)
{
    return outcome.failure<HubFailure>();
}

const QString setupPath = u"/api/index.php/v1/connect/tavio/setup"_s;

} // namespace

class HubSetupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsTheSetup()
    {
        TempEnv env;
        HttpServer server;
        MemorySecretStore secrets;
        TestClock clock;
        TestHub hub(secrets);
        HubClient client(secrets, clock, hub.locator());
        hub.point(server.baseUrl(), u"tok-1"_s);
        server.enqueue("GET", setupPath,
            Reply::json(200, QByteArray("{\"data\": {\"attributes\": {\"report_mission\": 4}}}")));
        server.enqueue("GET", setupPath, Reply::json(200, QByteArray("[1]")));
        server.enqueue("GET", setupPath, Reply::json(200, QByteArray("{\"data\": {}}")));

        QCOMPARE(setupOf(fetch(client)), std::optional(TavioSetup { .reportMission = 4 }));
        const HttpServer::Request request = server.lastRequest();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.header("Accept"), QByteArray("application/vnd.api+json"));
        QCOMPARE(request.header("X-Joomla-Token"), QByteArray("tok-1"));
        QVERIFY(request.body.isEmpty());

        const SetupOutcome array = fetch(client);
        QVERIFY(!array.error);
        QVERIFY(!setupOf(array));
        // Never cached: every call asks the hub.
        QCOMPARE(setupOf(fetch(client)), std::optional(TavioSetup {}));
        QCOMPARE(server.requestCount(), 3);
    }

    void failures()
    {
        TempEnv env;
        HttpServer server;
        MemorySecretStore secrets;
        TestClock clock;
        TestHub hub(secrets);
        HubClient client(secrets, clock, hub.locator());
        hub.point(server.baseUrl(), u"tok-1"_s);
        server.enqueue("GET", setupPath, Reply::fixed(404));
        server.enqueue("GET", setupPath,
            Reply::json(
                404, QByteArray("{\"errors\": [{\"title\": \"Aucun réglage pour toi\"}]}")));
        server.enqueue("GET", setupPath, Reply::fixed(500));

        for (int i = 0; i < 2; ++i) {
            const SetupOutcome missing = fetch(client);
            QVERIFY(!missing.error);
            QVERIFY(!setupOf(missing));
        }
        QCOMPARE(failureOf(fetch(client)), std::optional(HubFailure::http(500)));

        hub.unpoint();
        QCOMPARE(failureOf(fetch(client)), std::optional(HubFailure::notConnected()));
        QCOMPARE(server.requestCount(), 3);
    }
};

TAVIO_TEST(HubSetupTest)
#include "HubSetupTest.moc"
