#include "SecretsCases.h"
#include "support/MemorySecretStore.h"
#include "support/TestMain.h"

#include <QTest>

#include <functional>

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

    // A store that cannot give the secret is no missing secret: reads and removals throw, the
    // item stays, and a missing item is still only missing.
    void storeThatCannotAnswer_data()
    {
        QTest::addColumn<bool>("locked"); // else unreachable
        QTest::addColumn<QString>("text");
        QTest::newRow("locked") << true << u"Le trousseau est verrouillé"_s;
        QTest::newRow("unreachable")
            << false << u"Le trousseau de la session est inaccessible (aucun service de secrets)"_s;
    }

    void storeThatCannotAnswer()
    {
        QFETCH(bool, locked);
        QFETCH(QString, text);
        MemorySecretStore store;
        store.put(u"tavio"_s, u"hub"_s, "tk_token");
        if (locked)
            store.setLocked(true);
        else
            store.setReachable(false);
        const Secrets secrets(store);
        const QList<std::pair<const char*, std::function<void()>>> calls {
            { "read", [&] { secrets.read(u"hub"_s, u"tavio"_s); } },
            { "remove", [&] { secrets.remove(u"hub"_s, u"tavio"_s); } },
            { "write", [&] { secrets.write(u"x"_s, u"hub"_s, u"tavio"_s); } },
        };
        for (const auto& [name, call] : calls) {
            try {
                call();
                QFAIL(name);
            } catch (const SecretStoreFailure& failure) {
                QCOMPARE(failure.description(), text);
            }
        }
        if (locked) {
            QCOMPARE(secrets.read(u"ntfy"_s, u"tavio"_s), std::nullopt);
            secrets.remove(u"ntfy"_s, u"tavio"_s);
        }
        store.setLocked(false);
        store.setReachable(true);
        QCOMPARE(secrets.read(u"hub"_s, u"tavio"_s), u"tk_token"_s);
    }

private:
    MemorySecretStore m_store;
};

TAVIO_TEST(SecretsTest)
#include "SecretsTest.moc"
