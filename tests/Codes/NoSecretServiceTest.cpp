// A session bus on which nothing provides the Secret Service: every call of the backend fails,
// with no fallback. Runs in its own program, since GDBus keeps the first
// session bus it connects to.
#include "Codes/OTPKeychain.h"
#include "Platform/LibsecretStore.h"
#include "support/PrivateBus.h"
#include "support/TestMain.h"

#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

class NoSecretServiceTest : public QObject {
    Q_OBJECT

    PrivateBus m_bus;

    // Passes only if the call throws SecretStoreFailure with the reason "unavailable". A normal
    // return ends in QFAIL, another reason fails with its description shown, and an exception of
    // another type is not caught here.
    template<class Call> void failsUnavailable(Call call)
    {
        try {
            call();
            QFAIL("the call succeeded without a secret service");
        } catch (const SecretStoreFailure& failure) {
            QVERIFY2(failure.reason() == SecretStoreFailure::Reason::unavailable,
                qPrintable(failure.description()));
        }
    }

private Q_SLOTS:
    // Has to come before the first call to a backend: the address is read when the bus is first
    // connected, and that connection then serves every test in the program.
    void initTestCase()
    {
        const QByteArray address = m_bus.start();
        QVERIFY(!address.isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    }

    void cleanupTestCase() { m_bus.stop(); }

    // Each operation is tried by itself, so none may hide the failure behind an empty list, a
    // missing value or a silent return.
    void backendFails()
    {
        LibsecretStore store;
        failsUnavailable([&] { store.entries(u"tavio"_s); });
        failsUnavailable([&] { store.read(u"tavio"_s, u"anthropic"_s); });
        failsUnavailable([&] { store.write(u"tavio"_s, u"anthropic"_s, "secret", u"Tavio"_s); });
        failsUnavailable([&] { store.remove(u"tavio"_s, u"anthropic"_s); });
    }

    void codesSayWhy()
    {
        LibsecretStore store;
        const OTPKeychain keychain(store);
        const OTPAccount account { QUuid::createUuid(), u"Acme"_s, QString(), "k",
            OTPAccount::Kind::hotp, OTPAccount::Algorithm::sha1, 6, 30, 0 };
        // No silent empty list: every read and write says the keyring does not answer.
        const QList<std::pair<const char*, std::function<void()>>> calls {
            { "save", [&] { keychain.save(account); } },
            { "entries", [&] { keychain.entries(); } },
            { "all", [&] { keychain.all(); } },
            { "account", [&] { keychain.account(account.id); } },
            { "use", [&] { keychain.use(account.id, QDateTime::currentDateTimeUtc()); } },
            { "remove", [&] { keychain.remove(account.id); } },
        };
        // The name is there only for the message, to tell which of the six calls went through.
        for (const auto& [name, call] : calls) {
            try {
                call();
                QFAIL(qPrintable(
                    QString::fromUtf8(name) + u" went through without a secret service"_s));
            } catch (const OTPKeychainError& error) {
                // Only the opening words are compared; the detail that follows the bracket is left
                // free.
                QVERIFY2(error.description().startsWith(
                             u"aucun trousseau ne répond dans la session ("_s),
                    qPrintable(error.description()));
            }
        }
        // Kept out of the list because it must not throw. An exception would leave the test
        // function and fail it, so returning is the whole check.
        keychain.migrate();
    }
};

TAVIO_TEST(NoSecretServiceTest)
#include "NoSecretServiceTest.moc"
