#include "SecretsCases.h"
#include "support/MemorySecretStore.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

class SecretsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void trimsOnReadOnly() { SecretsCases::trimsOnReadOnly(m_store); }
    void blankReadsAsNothing() { SecretsCases::blankReadsAsNothing(m_store); }
    void replacesInPlace() { SecretsCases::replacesInPlace(m_store); }
    void removingMissingIsSilent() { SecretsCases::removingMissingIsSilent(m_store); }
    void invalidUtf8GivesReplacement() { SecretsCases::invalidUtf8GivesReplacement(m_store); }
    void serviceSeparatesItems() { SecretsCases::serviceSeparatesItems(m_store); }

    void unreachableStore()
    {
        MemorySecretStore store;
        store.put(u"tavio"_s, u"hub"_s, "tk_token");
        store.setReachable(false);
        const Secrets secrets(store);
        QCOMPARE(secrets.read(u"hub"_s, u"tavio"_s), std::nullopt);
        secrets.remove(u"hub"_s, u"tavio"_s);
        try {
            secrets.write(u"x"_s, u"hub"_s, u"tavio"_s);
            QFAIL("a write to an unreachable store must throw");
        } catch (const Failure& failure) {
            // The service's own message reaches the user.
            QVERIFY(failure.description().contains(u"aucun service de secrets"_s));
        }
    }

private:
    MemorySecretStore m_store;
};

TAVIO_TEST(SecretsTest)
#include "SecretsTest.moc"
