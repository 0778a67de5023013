#include "Family/FamilyAnswer.h"
#include "support/TestMain.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

class FamilyAnswerTest : public QObject {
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

    void buttonTarget()
    {
        const auto ref = VunRef::make(VunRef::Kind::call, u"c-1"_s);
        const FamilyButton both { u"Rappeler"_s, VunApp::nyra, ref, QUrl(u"https://x.example"_s) };
        QCOMPARE(both.url(), QUrl(u"nyra://open?ref=vun:call/c-1"_s));
        const FamilyButton linkOnly { u"Voir"_s, VunApp::garno, std::nullopt, QUrl(u"https://x.example"_s) };
        QCOMPARE(linkOnly.url(), QUrl(u"https://x.example"_s));
        const FamilyButton neither { u"Ouvrir Nyra"_s, VunApp::nyra };
        QCOMPARE(neither.url(), std::nullopt);
    }

    void relanceCountsInEqualityAndHash()
    {
        FamilyButton a { u"Devis 12"_s, VunApp::garno };
        FamilyButton b = a;
        b.relance = Relance { .quote = true, .number = u"12"_s, .amount = u"100 €"_s, .client = u"Nova"_s };
        QVERIFY(!(a == b));
        QCOMPARE(QSet<FamilyButton>({ a, b, a }).size(), 2);
        FamilyButton c = b;
        c.relance->to = u"a@b.example"_s;
        QVERIFY(!(b == c));
        QVERIFY((FamilyAnswer { u"x"_s, { a } }) == (FamilyAnswer { u"x"_s, { a } }));
    }
};

TAVIO_TEST(FamilyAnswerTest)
#include "FamilyAnswerTest.moc"
