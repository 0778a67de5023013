#include "Hub/Secrets.h"
#include "Platform/LibsecretStore.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

// A session without a Secret Service. Its own program, so the bus is gone before libsecret
// first connects.
class SecretsNoServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tavio-no-bus");
    }

    void readsGiveNothingAndWritesThrow()
    {
        LibsecretStore store;
        const Secrets secrets(store);
        QCOMPARE(secrets.read(u"hub"_s, u"tavio"_s), std::nullopt);
        secrets.remove(u"hub"_s, u"tavio"_s);
        try {
            secrets.write(u"tk_token"_s, u"hub"_s, u"tavio"_s);
            QFAIL("a write without a Secret Service must throw");
        } catch (const SecretStoreFailure& failure) {
            QVERIFY(failure.reason() == SecretStoreFailure::Reason::unavailable);
            QVERIFY(!failure.detail().isEmpty());
        }
    }
};

TAVIO_TEST(SecretsNoServiceTest)
#include "SecretsNoServiceTest.moc"
