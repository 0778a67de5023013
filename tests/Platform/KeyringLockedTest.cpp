// The secret store's users against the session keyring once it is locked: nothing reads as
// signed out or as missing, nothing is removed, and everything is there again once it opens.
// Runs in a test session of its own (see the CMake file), whose keyring it may lock.
#include "Base/Defaults.h"
#include "Codes/OTPKeychain.h"
#include "Hub/HubClient.h"
#include "Hub/Pairing.h"
#include "Hub/Secrets.h"
#include "Notifications/SourcesConfig.h"
#include "Platform/LibsecretStore.h"
#include "Sources/NtfySource.h"
#include "Sources/Sleeper.h"
#include "support/HttpServer.h"
#include "support/KeyringLock.h"
#include "support/TaskOutcome.h"
#include "support/TempEnv.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Keeps every pause for the test to end.
class HeldSleeper final : public Sleeper {
public:
    void sleep(qint64, QObject*, std::function<void()> wake) override
    {
        held.append(std::move(wake));
    }
    QList<std::function<void()>> held;
};

OTPAccount account(const QString& issuer, OTPAccount::Kind kind)
{
    return OTPAccount { QUuid::createUuid(), issuer, u"nilo"_s, "12345678901234567890", kind,
        OTPAccount::Algorithm::sha1, 6, 30, 5 };
}

} // namespace

class KeyringLockedTest : public QObject {
    Q_OBJECT

    LibsecretStore m_store;
    KeyringLock m_keyring;
    std::unique_ptr<TempEnv> m_env;

    void lock() { QVERIFY2(m_keyring.lock(), qPrintable(m_keyring.error())); }
    void unlock() { QVERIFY2(m_keyring.unlock(), qPrintable(m_keyring.error())); }

private Q_SLOTS:
    void initTestCase()
    {
        // The helper itself: it locks and opens the keyring, and the store sees both.
        Secrets(m_store).write(u"probe"_s, u"test.lock"_s, u"tavio"_s);
        QVERIFY(!m_keyring.isLocked());
        lock();
        try {
            m_store.read(u"tavio"_s, u"test.lock"_s);
            QFAIL("a locked item was read");
        } catch (const SecretStoreFailure& failure) {
            QVERIFY(failure.reason() == SecretStoreFailure::Reason::locked);
        }
        unlock();
        QCOMPARE(m_store.read(u"tavio"_s, u"test.lock"_s), QByteArray("probe"));
        m_store.remove(u"tavio"_s, u"test.lock"_s);
    }

    void init() { m_env = std::make_unique<TempEnv>(); }

    void cleanup()
    {
        // A failed check must not leave the next one a locked keyring.
        if (m_keyring.isLocked())
            unlock();
        for (const QString& service : { u"tavio"_s, OTPKeychain::service() })
            for (const SecretStore::Entry& entry : m_store.entries(service))
                m_store.remove(service, entry.account);
        m_env.reset();
    }

    void codesSayTheKeyringIsLocked()
    {
        const OTPKeychain keychain(m_store);
        const OTPAccount totp = account(u"GitHub"_s, OTPAccount::Kind::totp);
        const OTPAccount hotp = account(u"Banque"_s, OTPAccount::Kind::hotp);
        keychain.save(totp);
        keychain.save(hotp);
        lock();

        // The names are still listed, without their secrets.
        QCOMPARE(keychain.entries().size(), 2);
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        const QList<std::pair<const char*, std::function<void()>>> calls {
            { "all", [&] { keychain.all(); } },
            { "account", [&] { keychain.account(totp.id); } },
            { "use", [&] { keychain.use(hotp.id, now); } },
            { "remove", [&] { keychain.remove(totp.id); } },
        };
        for (const auto& [name, call] : calls) {
            try {
                call();
                QFAIL(name);
            } catch (const OTPKeychainError& error) {
                QCOMPARE(error.description(), u"le trousseau est verrouillé"_s);
            }
        }

        unlock();
        // The removal did not happen and the counter did not move.
        QCOMPARE(keychain.all(), (QList<OTPAccount> { hotp, totp }));
    }

    void hubStaysConnected()
    {
        SourcesConfig config;
        config.hub = u"https://"_s + *Pairing::trustedHubs().constBegin();
        SourcesConfig::save(config, SourcesConfig::url());
        const Secrets secrets(m_store);
        secrets.write(u"tk_hub"_s, u"hub"_s, u"tavio"_s);
        TestClock clock;
        HubClient client(m_store, clock);
        QVERIFY(client.isConnected());
        lock();

        QVERIFY(client.isConnected());
        const auto failure = Tasks::run(client.read(u"work/home"_s, {})).failure<HubFailure>();
        QVERIFY(failure);
        QVERIFY(failure->kind() == HubFailure::Kind::keyring);
        QCOMPARE(failure->description(), u"Le trousseau est verrouillé"_s);
        // What is not there is only missing, locked or not, as the in-memory double has it.
        QCOMPARE(secrets.read(u"never-written"_s, u"tavio"_s), std::nullopt);
        try {
            secrets.remove(u"hub"_s, u"tavio"_s);
            QFAIL("the locked token was removed");
        } catch (const SecretStoreFailure& error) {
            QVERIFY(error.reason() == SecretStoreFailure::Reason::locked);
        }

        unlock();
        QCOMPARE(secrets.read(u"hub"_s, u"tavio"_s), u"tk_hub"_s);
    }

    void streamWaitsForItsToken()
    {
        HttpServer server;
        server.always("GET", u"/ops/json"_s, HttpServer::Reply::fixed(401));
        Secrets(m_store).write(u"tk_ntfy"_s, u"ntfy"_s, u"tavio"_s);
        Defaults defaults(m_env->path(u"defaults.json"_s));
        TestClock clock;
        HeldSleeper sleeper;
        NtfySource source(NtfyConfig { server.baseUrl().toString(), { u"ops"_s } }, m_store,
            defaults, clock, sleeper, {});
        lock();

        source.start([](const TavioNotification&) {});
        QVERIFY(QTest::qWaitFor([&] { return !sleeper.held.isEmpty(); }, 5000));
        QTest::qWait(50);
        QCOMPARE(server.requestCount(), 0);

        unlock();
        sleeper.held.takeFirst()();
        QVERIFY(server.waitForRequests(1));
        source.stop();
        QCOMPARE(server.requests().at(0).header("Authorization"), QByteArray("Bearer tk_ntfy"));
    }
};

TAVIO_TEST(KeyringLockedTest)
#include "KeyringLockedTest.moc"
