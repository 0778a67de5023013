#include "Base/SameBytes.h"

#include "support/TestMain.h"

#include <QTest>

class SameBytesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void comparesWholeSecrets_data()
    {
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QByteArray>("given");
        QTest::addColumn<bool>("same");
        QTest::newRow("equal") << QByteArray("s3cr3t-state") << QByteArray("s3cr3t-state") << true;
        QTest::newRow("both empty") << QByteArray() << QByteArray() << true;
        QTest::newRow("last byte differs")
            << QByteArray("s3cr3t-state") << QByteArray("s3cr3t-statf") << false;
        QTest::newRow("first byte differs")
            << QByteArray("s3cr3t-state") << QByteArray("t3cr3t-state") << false;
        QTest::newRow("a prefix") << QByteArray("s3cr3t-state") << QByteArray("s3cr3t") << false;
        QTest::newRow("longer") << QByteArray("s3cr3t") << QByteArray("s3cr3t-state") << false;
        QTest::newRow("empty given") << QByteArray("s3cr3t") << QByteArray() << false;
        QTest::newRow("nothing expected") << QByteArray() << QByteArray("x") << false;
        QTest::newRow("trailing nul") << QByteArray("ab") << QByteArray("ab\0", 3) << false;
    }

    void comparesWholeSecrets()
    {
        QFETCH(QByteArray, expected);
        QFETCH(QByteArray, given);
        QFETCH(bool, same);
        QCOMPARE(sameBytes(expected, given), same);
    }
};

TAVIO_TEST(SameBytesTest)

#include "SameBytesTest.moc"
