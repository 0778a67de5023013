// The login-code probe, run as the real `tavio` program against the session's keyring, and
// against buses where no Secret Service answers.
#include "Codes/OTPKeychain.h"
#include "Platform/LibsecretStore.h"
#include "support/PrivateBus.h"
#include "support/TestMain.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The defaults stand for a run that gave no result. A status of -1 can't be taken for the 0 or 1
// the tests expect.
struct Probe {
    int status = -1;
    QByteArray out;
};

Probe probe(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    // Standard output and standard error stay on separate channels, so whatever the program logs
    // to standard error can't upset the exact comparisons of `out`.
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TAVIO_EXECUTABLE), { u"--codes-check"_s });
    // A program that can't start, one that outlasts 20 seconds and one that crashes all end here.
    // If it's still running, the QProcess destructor kills it.
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return { process.exitCode(), process.readAllStandardOutput() };
}

OTPAccount account(const QString& issuer)
{
    return OTPAccount { QUuid::createUuid(), issuer, u"nilo@vun.fr"_s, "12345678901234567890",
        OTPAccount::Kind::totp, OTPAccount::Algorithm::sha1, 6, 30, 0 };
}

} // namespace

class CodesCheckTest : public QObject {
    Q_OBJECT

    LibsecretStore m_store;

    // The keyring outlives the test program, so items left by one run would change the counts of
    // the next. The last item is under another service name, which the loop doesn't reach, and
    // needs a removal of its own.
    void removeAll()
    {
        for (const SecretStore::Entry& item : m_store.entries(OTPKeychain::service()))
            m_store.remove(OTPKeychain::service(), item.account);
        m_store.remove(u"tavio"_s, u"anthropic"_s);
    }

private Q_SLOTS:
    void init() { removeAll(); }
    void cleanup() { removeAll(); }

    void countsTheCodeItems()
    {
        // The run on an emptied keyring comes first: it shows that the three counted below are the
        // three saved here.
        const Probe none = probe();
        QCOMPARE(none.out, QByteArray("codes: ok, 0 compte(s)\n"));
        QCOMPARE(none.status, 0);

        const OTPKeychain keychain(m_store);
        for (const QString& issuer : { u"Acme"_s, u"GitHub"_s, u"Orbeline"_s })
            keychain.save(account(issuer));
        // Another service's item is no login code.
        m_store.write(u"tavio"_s, u"anthropic"_s, "sk-test", u"Tavio"_s);
        const Probe three = probe();
        QCOMPARE(three.out, QByteArray("codes: ok, 3 compte(s)\n"));
        QCOMPARE(three.status, 0);
    }

    void noSecretService_data()
    {
        QTest::addColumn<bool>("bus");
        QTest::newRow("no bus at the address") << false;
        QTest::newRow("a bus without the service") << true;
    }

    void noSecretService()
    {
        QFETCH(bool, bus);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        PrivateBus daemon;
        QByteArray address = "unix:path=" + QFile::encodeName(dir.filePath(u"nobody"_s));
        if (bus) {
            address = daemon.start();
            QVERIFY(!address.isEmpty());
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Only the child gets this address. The test's own process keeps the session's bus, which
        // `m_store` needs for the cleanup.
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, QString::fromUtf8(address));
        const Probe failed = probe(environment);
        QVERIFY2(
            failed.out.startsWith("codes: Keychain aucun trousseau ne répond dans la session ("),
            failed.out.constData());
        QVERIFY(failed.out.endsWith(")\n"));
        // Together with the ending checked above, a single newline means the whole message is one
        // line.
        QCOMPARE(failed.out.count('\n'), 1);
        QCOMPARE(failed.status, 1);
        if (bus)
            QVERIFY(daemon.stop());
    }
};

TAVIO_TEST(CodesCheckTest)
#include "CodesCheckTest.moc"
