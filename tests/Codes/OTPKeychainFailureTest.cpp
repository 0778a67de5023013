// What the login-code store does when the secret store fails, which only the double can stage.
#include "Codes/OTPKeychain.h"
#include "support/MemorySecretStore.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Reads from the double, refuses every write.
class ReadOnlyStore final : public SecretStore {
public:
    MemorySecretStore inner;
    std::optional<QByteArray> read(const QString& service, const QString& account) override
    {
        return inner.read(service, account);
    }
    void write(const QString&, const QString&, const QByteArray&, const QString&,
        const QMap<QString, QString>&) override
    {
        throw SecretStoreFailure(SecretStoreFailure::Reason::failed, u"écriture refusée"_s);
    }
    void remove(const QString& service, const QString& account) override
    {
        inner.remove(service, account);
    }
    QList<Entry> entries(const QString& service) override { return inner.entries(service); }
};

OTPAccount hotp(quint64 counter)
{
    return OTPAccount { QUuid::createUuid(), u"Bank"_s, QString(), "12345678901234567890",
        OTPAccount::Kind::hotp, OTPAccount::Algorithm::sha1, 6, 30, counter };
}

} // namespace

class OTPKeychainFailureTest : public QObject {
    Q_OBJECT

    const QDateTime m_now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

private Q_SLOTS:
    void lockedStore()
    {
        MemorySecretStore store;
        const OTPAccount account = hotp(1);
        OTPKeychain(store).save(account);
        store.setLocked(true);
        const OTPKeychain keychain(store);
        QVERIFY(keychain.all().isEmpty());
        QVERIFY(!keychain.account(account.id));
        QVERIFY(!keychain.use(account.id, m_now));
        keychain.remove(account.id);
        keychain.migrate();
        try {
            keychain.save(hotp(2));
            QFAIL("a locked store took the write");
        } catch (const OTPKeychainError& error) {
            QCOMPARE(error.description(), u"l’appareil est verrouillé"_s);
        }
        store.setLocked(false);
        QCOMPARE(store.count(), 1);
        QVERIFY(keychain.account(account.id) == account);
    }

    void unreachableStore()
    {
        MemorySecretStore store;
        store.setReachable(false);
        const OTPKeychain keychain(store);
        QVERIFY(keychain.entries().isEmpty());
        QVERIFY(keychain.all().isEmpty());
        QVERIFY(!keychain.account(QUuid::createUuid()));
        keychain.remove(QUuid::createUuid());
        keychain.migrate();
        try {
            keychain.save(hotp(0));
            QFAIL("an unreachable store took the write");
        } catch (const OTPKeychainError& error) {
            QCOMPARE(error.description(),
                u"aucun trousseau ne répond dans la session (aucun service de secrets)"_s);
        }
    }

    void counterCodeOnlyOnceSaved()
    {
        ReadOnlyStore store;
        const OTPAccount account = hotp(5);
        OTPKeychain(store.inner).save(account);
        const OTPKeychain keychain(store);
        QVERIFY(!keychain.use(account.id, m_now));
        QCOMPARE(keychain.account(account.id)->counter, 5ULL);
        // A time-based code needs no write.
        OTPAccount totp = account;
        totp.kind = OTPAccount::Kind::totp;
        OTPKeychain(store.inner).save(totp);
        QCOMPARE(keychain.use(account.id, m_now), std::optional(totp.code(m_now)));
    }

    void errorTexts_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("text");
        using Reason = SecretStoreFailure::Reason;
        QTest::newRow("locked") << int(Reason::locked) << u"l’appareil est verrouillé"_s;
        QTest::newRow("denied") << int(Reason::denied)
                                << u"cette version de l’app n’a pas accès au trousseau des codes"_s;
        QTest::newRow("unavailable")
            << int(Reason::unavailable) << u"aucun trousseau ne répond dans la session (détail)"_s;
        QTest::newRow("failed") << int(Reason::failed) << u"erreur du trousseau (détail)"_s;
    }

    void errorTexts()
    {
        QFETCH(int, reason);
        QFETCH(QString, text);
        const OTPKeychainError error(
            SecretStoreFailure(SecretStoreFailure::Reason(reason), u"détail"_s));
        QCOMPARE(error.description(), text);
    }
};

TAVIO_TEST(OTPKeychainFailureTest)
#include "OTPKeychainFailureTest.moc"
