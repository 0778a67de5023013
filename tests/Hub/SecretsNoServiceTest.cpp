#include "Hub/Secrets.h"
#include "Platform/LibsecretStore.h"
#include "support/TestMain.h"

#include <QTest>

#include <functional>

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

    // No answer is no missing secret: every call says the service is not there.
    void everyCallThrows()
    {
        LibsecretStore store;
        const Secrets secrets(store);
        const QList<std::pair<const char*, std::function<void()>>> calls {
            { "read", [&] { secrets.read(u"hub"_s, u"tavio"_s); } },
            { "remove", [&] { secrets.remove(u"hub"_s, u"tavio"_s); } },
            { "write", [&] { secrets.write(u"tk_token"_s, u"hub"_s, u"tavio"_s); } },
        };
        for (const auto& [name, call] : calls) {
            try {
                call();
                QFAIL(name);
            } catch (const SecretStoreFailure& failure) {
                QVERIFY(failure.reason() == SecretStoreFailure::Reason::unavailable);
                QVERIFY(!failure.detail().isEmpty());
            }
        }
    }
};

TAVIO_TEST(SecretsNoServiceTest)
#include "SecretsNoServiceTest.moc"
