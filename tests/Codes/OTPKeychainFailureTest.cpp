// What the login-code store does when the secret store fails, which only the double can stage.
#include "Base/Uuid.h"
#include "Codes/OTPKeychain.h"
#include "support/MemorySecretStore.h"
#include "support/TestMain.h"

#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The double, refusing every write and failing the read of one item as a damaged item would.
class ScriptedStore final : public SecretStore {
public:
    MemorySecretStore inner;
    QString unreadable; // account whose read fails
    std::optional<QByteArray> read(const QString& service, const QString& account) override
    {
        if (account == unreadable)
            throw SecretStoreFailure(SecretStoreFailure::Reason::failed, u"secret illisible"_s);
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

using Call = std::pair<const char*, std::function<void()>>;

// Each call throws OTPKeychainError with that text.
void allFail(const QList<Call>& calls, const QString& text)
{
    for (const auto& [name, call] : calls) {
        try {
            call();
            QFAIL(qPrintable(QString::fromUtf8(name) + u" went through"_s));
        } catch (const OTPKeychainError& error) {
            QCOMPARE(error.description(), text);
        }
    }
}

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
    // A locked keyring lists its items by name but gives none of their secrets: each read,
    // write and removal says it is locked, and every account is there once it opens.
    void lockedStore()
    {
        MemorySecretStore store;
        const OTPAccount account = hotp(1);
        OTPKeychain(store).save(account);
        store.setLocked(true);
        const OTPKeychain keychain(store);
        QCOMPARE(keychain.entries().size(), 1);
        // A missing account is only missing, locked or not.
        const QUuid missing = QUuid::createUuid();
        QVERIFY(!keychain.account(missing));
        QVERIFY(!keychain.use(missing, m_now));
        keychain.remove(missing);

        allFail({ { "all", [&] { keychain.all(); } },
                    { "account", [&] { keychain.account(account.id); } },
                    { "use", [&] { keychain.use(account.id, m_now); } },
                    { "remove", [&] { keychain.remove(account.id); } },
                    { "save", [&] { keychain.save(hotp(2)); } } },
            u"le trousseau est verrouillé"_s);
        keychain.migrate();

        store.setLocked(false);
        QCOMPARE(store.count(), 1);
        QVERIFY(keychain.account(account.id) == account);
    }

    void unreachableStore()
    {
        MemorySecretStore store;
        store.setReachable(false);
        const OTPKeychain keychain(store);
        const QUuid id = QUuid::createUuid();
        allFail({ { "entries", [&] { keychain.entries(); } }, { "all", [&] { keychain.all(); } },
                    { "account", [&] { keychain.account(id); } },
                    { "use", [&] { keychain.use(id, m_now); } },
                    { "remove", [&] { keychain.remove(id); } },
                    { "save", [&] { keychain.save(hotp(0)); } } },
            u"aucun trousseau ne répond dans la session (aucun service de secrets)"_s);
        keychain.migrate();
    }

    void counterCodeOnlyOnceSaved()
    {
        ScriptedStore store;
        const OTPAccount account = hotp(5);
        OTPKeychain(store.inner).save(account);
        const OTPKeychain keychain(store);
        allFail({ { "use", [&] { keychain.use(account.id, m_now); } } },
            u"erreur du trousseau (écriture refusée)"_s);
        QCOMPARE(keychain.account(account.id)->counter, 5ULL);
        // A time-based code needs no write.
        OTPAccount totp = account;
        totp.kind = OTPAccount::Kind::totp;
        OTPKeychain(store.inner).save(totp);
        QCOMPARE(keychain.use(account.id, m_now), std::optional(totp.code(m_now)));
    }

    // An item the store cannot give, the keyring being open, hides only itself.
    void oneUnreadableItem()
    {
        ScriptedStore store;
        const OTPAccount kept = hotp(0), bad = hotp(1);
        OTPKeychain(store.inner).save(kept);
        OTPKeychain(store.inner).save(bad);
        store.unreadable = Uuid::text(bad.id);
        QCOMPARE(OTPKeychain(store).all(), QList<OTPAccount> { kept });
    }

    void errorTexts_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("text");
        using Reason = SecretStoreFailure::Reason;
        QTest::newRow("locked") << int(Reason::locked) << u"le trousseau est verrouillé"_s;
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
