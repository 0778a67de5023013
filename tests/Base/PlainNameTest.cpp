#include "Base/PlainName.h"

#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

class PlainNameTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void acceptsOnlyPlainNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("alsoAllowed");
        QTest::addColumn<bool>("plain");
        QTest::newRow("letters, digits, dash, underscore") << u"Ab-9_z"_s << QString() << true;
        QTest::newRow("one character") << u"x"_s << QString() << true;
        QTest::newRow("64 characters") << QString(64, u'k') << QString() << true;
        QTest::newRow("65 characters") << QString(65, u'k') << QString() << false;
        QTest::newRow("empty") << QString() << QString() << false;
        QTest::newRow("space") << u"a b"_s << QString() << false;
        QTest::newRow("slash") << u"a/b"_s << QString() << false;
        QTest::newRow("percent escape") << u"a%2Fb"_s << QString() << false;
        QTest::newRow("query") << u"a?b=1"_s << QString() << false;
        QTest::newRow("nul") << u"a\u0000b"_s << QString() << false;
        QTest::newRow("accented letter") << u"caf\u00e9"_s << QString() << false;
        QTest::newRow("fullwidth letter") << u"\uFF41"_s << QString() << false;
        QTest::newRow("dot") << u"fr.vun"_s << QString() << false;
        QTest::newRow("dot where allowed") << u"fr.vun"_s << u"."_s << true;
        QTest::newRow("other character where a dot is") << u"fr:vun"_s << u"."_s << false;
        QTest::newRow("64 with dots") << QString(63, u'k') + u"."_s << u"."_s << true;
    }

    void acceptsOnlyPlainNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, alsoAllowed);
        QFETCH(bool, plain);
        QCOMPARE(isPlainName(name, alsoAllowed), plain);
    }
};

TAVIO_TEST(PlainNameTest)
#include "PlainNameTest.moc"
