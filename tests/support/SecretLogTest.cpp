#include "support/SecretLog.h"
#include "support/TestMain.h"

#include <QLoggingCategory>
#include <QTest>
#include <QThread>

namespace {
Q_LOGGING_CATEGORY(lcProbe, "fr.vun.tavio.probe", QtWarningMsg)
} // namespace

class SecretLogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every level is seen, a category's debug messages too, and messages of other threads.
    void recordsAndFindsTheSecret()
    {
        SecretLog log({ "jeton-777" });
        qCDebug(lcProbe) << "rien de secret";
        QVERIFY(log.leaks().isEmpty());
        QThread* other = QThread::create([] { qCDebug(lcProbe) << "Bearer jeton-777"; });
        other->start();
        QVERIFY(other->wait(5000));
        delete other;
        QCOMPARE(log.messages().size(), 2);
        QCOMPARE(
            log.leaks(), QStringList { QStringLiteral("fr.vun.tavio.probe: Bearer jeton-777") });
        // The guard's end fails the test: expected here, and reported when it does not come.
        QEXPECT_FAIL("", "the guard fails the test when it ends", Abort);
    }

    // Without a leak the guard stays silent.
    void silentWithoutALeak()
    {
        const SecretLog log({ "jeton-777" });
        qCWarning(lcProbe) << "un avertissement";
        QCOMPARE(log.messages().size(), 1);
    }
};

TAVIO_TEST(SecretLogTest)
#include "SecretLogTest.moc"
