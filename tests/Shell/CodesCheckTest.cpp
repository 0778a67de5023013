// The login-code probe, run as the real `tavio` program against the session's keyring, and
// against buses where no Secret Service answers.
#include "Codes/OTPKeychain.h"
#include "Platform/LibsecretStore.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct Probe {
    int status = -1;
    QByteArray out;
};

Probe probe(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TAVIO_EXECUTABLE), { u"--codes-check"_s });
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
        QProcess daemon;
        QByteArray address = "unix:path=" + QFile::encodeName(dir.filePath(u"nobody"_s));
        if (bus) {
            // A session bus with no service files: nothing can be started on demand.
            QFile config(dir.filePath(u"bus.conf"_s));
            QVERIFY(config.open(QIODevice::WriteOnly));
            QVERIFY(QDir(dir.path()).mkdir(u"services"_s));
            config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
                         "Configuration 1.0//EN\"\n"
                         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                         "<busconfig><type>session</type><listen>unix:path="
                + QFile::encodeName(dir.filePath(u"bus"_s))
                + "</listen><auth>EXTERNAL</auth><servicedir>"
                + QFile::encodeName(dir.filePath(u"services"_s))
                + "</servicedir><policy context=\"default\"><allow send_destination=\"*\" "
                  "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                  "</busconfig>\n");
            config.close();
            daemon.start(u"dbus-daemon"_s,
                { u"--config-file="_s + config.fileName(), u"--nofork"_s, u"--print-address"_s });
            QVERIFY(daemon.waitForStarted(10000));
            QVERIFY(daemon.waitForReadyRead(10000));
            address = daemon.readLine().trimmed();
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, QString::fromUtf8(address));
        const Probe failed = probe(environment);
        QVERIFY2(
            failed.out.startsWith("codes: Keychain aucun trousseau ne répond dans la session ("),
            failed.out.constData());
        QVERIFY(failed.out.endsWith(")\n"));
        QCOMPARE(failed.out.count('\n'), 1);
        QCOMPARE(failed.status, 1);
        if (bus) {
            daemon.terminate();
            QVERIFY(daemon.waitForFinished(5000));
        }
    }
};

TAVIO_TEST(CodesCheckTest)
#include "CodesCheckTest.moc"
