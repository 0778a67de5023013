#include "Base/Plural.h"

#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

class PluralTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pluralWording_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one") << qint64(1) << u"1 ticket"_s;
        QTest::newRow("zero") << qint64(0) << u"0 tickets"_s;
        QTest::newRow("negative") << qint64(-2) << u"-2 tickets"_s;
        QTest::newRow("minus one") << qint64(-1) << u"-1 tickets"_s;
        QTest::newRow("large") << qint64(12345) << u"12345 tickets"_s;
    }

    void pluralWording()
    {
        QFETCH(qint64, count);
        QFETCH(QString, expected);
        QCOMPARE(plural(count, u"ticket"_s, u"tickets"_s), expected);
    }
};

TAVIO_TEST(PluralTest)
#include "PluralTest.moc"
