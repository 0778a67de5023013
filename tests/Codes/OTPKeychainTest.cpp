// The login-code store against the store that StoreFactory gives: the same cases run on the
// in-memory double and on the session's keyring.
#include "Codes/OTPKeychain.h"
#include "StoreFactory.h"
#include "support/TestMain.h"

#include "Base/Uuid.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

const QByteArray rfcSeed = "12345678901234567890";

OTPAccount account(const QString& issuer, const QString& label,
    OTPAccount::Kind kind = OTPAccount::Kind::totp, quint64 counter = 0)
{
    return OTPAccount { QUuid::createUuid(), issuer, label, rfcSeed, kind,
        OTPAccount::Algorithm::sha1, 6, 30, counter };
}

QStringList names(const QList<OTPEntry>& entries)
{
    QStringList result;
    for (const OTPEntry& entry : entries)
        result.append(entry.displayName());
    return result;
}

} // namespace

class OTPKeychainTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SecretStore> m_store;
    const QDateTime m_now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

    OTPKeychain keychain() const { return OTPKeychain(*m_store); }

    void clear()
    {
        for (const SecretStore::Entry& item : m_store->entries(OTPKeychain::service()))
            m_store->remove(OTPKeychain::service(), item.account);
    }

private Q_SLOTS:
    void init()
    {
        m_store = StoreFactory::make();
        clear();
    }

    void cleanup()
    {
        clear();
        m_store.reset();
    }

    void savesOneItemPerAccount()
    {
        OTPAccount github = account(u"GitHub"_s, u"work"_s);
        keychain().save(github);

        const QList<SecretStore::Entry> items = m_store->entries(OTPKeychain::service());
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].account, Uuid::text(github.id));
        QCOMPARE(items[0].label, u"Tavio · GitHub · work"_s);
        QCOMPARE(items[0].attributes.value(u"description"_s), u"GitHub"_s);
        QCOMPARE(items[0].attributes.value(u"comment"_s), u"work"_s);
        QCOMPARE(m_store->read(OTPKeychain::service(), Uuid::text(github.id)).value_or(""),
            github.toJson());

        // Saving again replaces the item.
        github.label = u"perso"_s;
        keychain().save(github);
        QCOMPARE(m_store->entries(OTPKeychain::service()).size(), 1);
        QCOMPARE(keychain().entries(),
            QList<OTPEntry>({ OTPEntry { github.id, u"GitHub"_s, u"perso"_s } }));
        QVERIFY(keychain().account(github.id) == github);
    }

    void listsInDisplayNameOrder()
    {
        const OTPAccount beta = account(u"Beta"_s, QString());
        const OTPAccount alpha = account(u"alpha"_s, u"x"_s);
        const OTPAccount zed = account(QString(), u"Zed"_s);
        const OTPAccount ecole = account(u"École"_s, QString());
        for (const OTPAccount& each : { zed, beta, ecole, alpha })
            keychain().save(each);

        QCOMPARE(names(keychain().entries()),
            QStringList({ u"alpha · x"_s, u"Beta"_s, u"École"_s, u"Zed"_s }));
        const QList<OTPAccount> all = keychain().all();
        QCOMPARE(all.size(), 4);
        QVERIFY(all[0] == alpha && all[1] == beta && all[2] == ecole && all[3] == zed);
    }

    void damagedItemsAreSkipped()
    {
        const OTPAccount kept = account(u"Acme"_s, u"alice"_s);
        keychain().save(kept);
        const QUuid damaged = QUuid::createUuid();
        m_store->write(OTPKeychain::service(), Uuid::text(damaged), "{\"id\": not json",
            u"Tavio · Broken"_s, { { u"description"_s, u"Broken"_s } });
        OTPAccount noCounter = account(u"Old"_s, QString());
        QByteArray json = noCounter.toJson();
        json.replace(",\"counter\":0", "");
        m_store->write(OTPKeychain::service(), Uuid::text(noCounter.id), json, u"Tavio · Old"_s);
        const OTPAccount stray = account(u"Stray"_s, QString());
        m_store->write(OTPKeychain::service(), u"not-a-uuid"_s, stray.toJson(), u"Tavio · Stray"_s,
            { { u"description"_s, u"Stray"_s } });

        // Reading decodes the data, whatever the item's account.
        QCOMPARE(keychain().all(), (QList<OTPAccount> { kept, stray }));
        QVERIFY(!keychain().account(damaged));
        QVERIFY(!keychain().account(noCounter.id));
        QVERIFY(!keychain().use(damaged, m_now));
        // The listing needs no secret: only the item without a UUID is left out.
        QCOMPARE(
            names(keychain().entries()), QStringList({ u"Acme · alice"_s, u"Broken"_s, u"Old"_s }));
    }

    void entriesOfOlderItems()
    {
        const OTPAccount github = account(u"GitHub"_s, u"work"_s);
        m_store->write(OTPKeychain::service(), Uuid::text(github.id), github.toJson(),
            u"Tavio · GitHub · work"_s);
        QCOMPARE(keychain().entries(),
            QList<OTPEntry>({ OTPEntry { github.id, u"GitHub · work"_s, QString() } }));

        keychain().migrate();
        QCOMPARE(keychain().entries(),
            QList<OTPEntry>({ OTPEntry { github.id, u"GitHub"_s, u"work"_s } }));
        QCOMPARE(m_store->entries(OTPKeychain::service()).size(), 1);
        // Again: nothing changes.
        keychain().migrate();
        QCOMPARE(keychain().all(), QList<OTPAccount>({ github }));
    }

    void useAdvancesCounters()
    {
        const OTPAccount hotp = account(u"Bank"_s, QString(), OTPAccount::Kind::hotp, 5);
        const OTPAccount totp = account(u"Mail"_s, QString());
        keychain().save(hotp);
        keychain().save(totp);

        QCOMPARE(keychain().use(hotp.id, m_now), std::optional(u"254676"_s));
        QCOMPARE(keychain().account(hotp.id)->counter, 6ULL);
        QCOMPARE(keychain().use(hotp.id, m_now), std::optional(u"287922"_s));
        QCOMPARE(keychain().account(hotp.id)->counter, 7ULL);

        const QByteArray before
            = m_store->read(OTPKeychain::service(), Uuid::text(totp.id)).value();
        QCOMPARE(keychain().use(totp.id, m_now), std::optional(totp.code(m_now)));
        QCOMPARE(m_store->read(OTPKeychain::service(), Uuid::text(totp.id)).value(), before);

        QVERIFY(!keychain().use(QUuid::createUuid(), m_now));
    }

    void counterNearItsEnd()
    {
        const quint64 last = std::numeric_limits<quint64>::max();
        const OTPAccount hotp = account(u"Bank"_s, QString(), OTPAccount::Kind::hotp, last - 1);
        keychain().save(hotp);
        QVERIFY(keychain().use(hotp.id, m_now));
        QCOMPARE(keychain().account(hotp.id)->counter, last);
        // The last counter cannot be advanced: no code, and the item stays as it is.
        QVERIFY(!keychain().use(hotp.id, m_now));
        QCOMPARE(keychain().account(hotp.id)->counter, last);
    }

    void removes()
    {
        const OTPAccount first = account(u"A"_s, QString()), second = account(u"B"_s, QString());
        keychain().save(first);
        keychain().save(second);
        keychain().remove(first.id);
        keychain().remove(QUuid::createUuid());
        QCOMPARE(keychain().all(), QList<OTPAccount>({ second }));
        QVERIFY(!keychain().account(first.id));
    }
};

TAVIO_TEST(OTPKeychainTest)
#include "OTPKeychainTest.moc"
