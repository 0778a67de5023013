#include "Platform/LibsecretStore.h"
#include "SecretsCases.h"
#include "support/TestMain.h"

#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

// The same cases as on the in-memory store, on the session's keyring.
class SecretsKeyringTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void trimsOnReadOnly() { SecretsCases::trimsOnReadOnly(m_store); }
    void blankReadsAsNothing() { SecretsCases::blankReadsAsNothing(m_store); }
    void replacesInPlace() { SecretsCases::replacesInPlace(m_store); }
    void removingMissingIsSilent() { SecretsCases::removingMissingIsSilent(m_store); }
    void invalidUtf8GivesReplacement() { SecretsCases::invalidUtf8GivesReplacement(m_store); }
    void serviceSeparatesItems() { SecretsCases::serviceSeparatesItems(m_store); }

    // What the settings tell the user to type fills the item Tavio reads.
    void readsWhatSecretToolStored()
    {
        QProcess tool;
        tool.start(u"secret-tool"_s,
            { u"store"_s, u"--label=Tavio"_s, u"service"_s, u"tavio"_s, u"account"_s, u"hub"_s });
        QVERIFY(tool.waitForStarted());
        tool.write("tk_from_the_shell\n");
        tool.closeWriteChannel();
        QVERIFY(tool.waitForFinished(10000));
        QCOMPARE(tool.exitCode(), 0);

        const Secrets secrets(m_store);
        QCOMPARE(secrets.read(u"hub"_s, u"tavio"_s), u"tk_from_the_shell"_s);
        secrets.write(u"replaced"_s, u"hub"_s, u"tavio"_s);
        QCOMPARE(secrets.read(u"hub"_s, u"tavio"_s), u"replaced"_s);
        secrets.remove(u"hub"_s, u"tavio"_s);
        QCOMPARE(secrets.read(u"hub"_s, u"tavio"_s), std::nullopt);
    }

private:
    LibsecretStore m_store;
};

TAVIO_TEST(SecretsKeyringTest)
#include "SecretsKeyringTest.moc"
