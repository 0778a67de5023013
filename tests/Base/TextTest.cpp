#include "Base/Text.h"
#include "Base/Uuid.h"

#include "support/TestMain.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace {

QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

class TextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void countsCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("length");
        QTest::addColumn<QString>("prefix2");
        QTest::addColumn<QString>("dropFirst2");
        QTest::addColumn<QString>("suffix2");

        QTest::newRow("empty") << QString() << qsizetype(0) << QString() << QString() << QString();
        QTest::newRow("ascii") << s("abcd") << qsizetype(4) << s("ab") << s("cd") << s("cd");
        QTest::newRow("shorter than 2") << s("a") << qsizetype(1) << s("a") << QString() << s("a");
        // "e" + U+0301 COMBINING ACUTE ACCENT is one character.
        QTest::newRow("combining marks") << s("e\xcc\x81te\xcc\x81") << qsizetype(3)
                                         << s("e\xcc\x81t") << s("e\xcc\x81") << s("te\xcc\x81");
        QTest::newRow("stacked marks")
            << s("a\xcc\x81\xcc\xa7\xcc\x88z") << qsizetype(2) << s("a\xcc\x81\xcc\xa7\xcc\x88z")
            << QString() << s("a\xcc\x81\xcc\xa7\xcc\x88z");
        // Family: man ZWJ woman ZWJ girl, one character of eight UTF-16 units.
        const QString family
            = s("\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7");
        QTest::newRow("emoji ZWJ sequence")
            << family + s("ok") << qsizetype(3) << family + s("o") << s("k") << s("ok");
        // Regional indicator pairs: France then Germany.
        const QString fr = s("\xf0\x9f\x87\xab\xf0\x9f\x87\xb7");
        const QString de = s("\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa");
        QTest::newRow("flags") << fr + de + fr << qsizetype(3) << fr + de << fr << de + fr;
        const QString thumb = s("\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd"); // thumbs up, skin tone
        QTest::newRow("skin tone modifier")
            << thumb + thumb << qsizetype(2) << thumb + thumb << QString() << thumb + thumb;
        QTest::newRow("CR LF is one")
            << s("a\r\nb") << qsizetype(3) << s("a\r\n") << s("b") << s("\r\nb");
    }

    void countsCharacters()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, length);
        QFETCH(QString, prefix2);
        QFETCH(QString, dropFirst2);
        QFETCH(QString, suffix2);
        QCOMPARE(Text::length(text), length);
        QCOMPARE(Text::prefix(text, 2), prefix2);
        QCOMPARE(Text::dropFirst(text, 2), dropFirst2);
        QCOMPARE(Text::suffix(text, 2), suffix2);
        QCOMPARE(Text::prefix(text, 2) + Text::dropFirst(text, 2), text);
    }

    // The shortcut that skips segmentation never disagrees with it: for each unit of the
    // Basic Multilingual Plane, alone, doubled and between letters.
    void shortcutAgreesWithSegmentation()
    {
        const auto segmented = [](const QString& text) {
            QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
            qsizetype count = 0;
            while (finder.toNextBoundary() != -1)
                ++count;
            return count;
        };
        for (char32_t c = 0; c < 0x10000; ++c) {
            if (QChar::isSurrogate(c))
                continue;
            const QString one(QChar { char16_t(c) });
            const QString text = u"a"_s + one + one + u"\r\nb"_s;
            if (Text::length(text) != segmented(text))
                QFAIL(qPrintable(u"U+%1"_s.arg(uint(c), 4, 16, QLatin1Char('0'))));
        }
        QVERIFY(Text::oneUnitEach(u"Facture 12 € ™ « oui » … 日本"_s));
        QVERIFY(Text::bounds(u"Facture 12 €"_s).isEmpty());
        QVERIFY(!Text::oneUnitEach(u"e\u0301"_s));
        QVERIFY(!Text::oneUnitEach(u"a\r\n"_s));
        QVERIFY(!Text::oneUnitEach(u"\u1100\u1161"_s)); // jamo building one syllable
        QCOMPARE(Text::bounds(u"ae\u0301😀"_s), (QList<qsizetype> { 0, 1, 3, 5 }));
    }

    void boundsOfCounts()
    {
        const QString text = s("e\xcc\x81t\xc3\xa9");
        QCOMPARE(Text::prefix(text, 0), QString());
        QCOMPARE(Text::prefix(text, -1), QString());
        QCOMPARE(Text::prefix(text, 3), text);
        QCOMPARE(Text::prefix(text, 99), text);
        QCOMPARE(Text::dropFirst(text, 0), text);
        QCOMPARE(Text::dropFirst(text, 3), QString());
        QCOMPARE(Text::dropFirst(text, 99), QString());
        QCOMPARE(Text::suffix(text, 0), QString());
        QCOMPARE(Text::suffix(text, 99), text);
    }

    void trimsUnicodeSpace()
    {
        QCOMPARE(Text::trimmed(s("\xc2\xa0\t\n a b\xe2\x80\xa8\r\n\xe3\x80\x80")), s("a b"));
        QCOMPARE(Text::trimmed(s("\xe2\x80\xafx")), s("x")); // narrow no-break space
    }

    void makesUpperCaseUuids()
    {
        static const QRegularExpression shape(QStringLiteral(
            "^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"));
        QSet<QString> seen;
        for (int i = 0; i < 20; ++i) {
            const QString id = Uuid::make();
            QVERIFY2(shape.match(id).hasMatch(), qPrintable(id));
            seen.insert(id);
        }
        QCOMPARE(seen.size(), 20);
        const QUuid uuid(QStringLiteral("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"));
        QCOMPARE(Uuid::text(uuid), QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
    }

    void parsesUuids_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");

        QTest::newRow("upper") << QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F") << true;
        QTest::newRow("lower") << QStringLiteral("e621e1f8-c36c-495a-93fc-0c247a3e6e5f") << true;
        QTest::newRow("nil") << QStringLiteral("00000000-0000-0000-0000-000000000000") << true;
        QTest::newRow("braces") << QStringLiteral("{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}")
                                << false;
        QTest::newRow("no dashes") << QStringLiteral("E621E1F8C36C495A93FC0C247A3E6E5F") << false;
        QTest::newRow("moved dash")
            << QStringLiteral("E621E1F-8C36C-495A-93FC-0C247A3E6E5F") << false;
        QTest::newRow("not hex") << QStringLiteral("G621E1F8-C36C-495A-93FC-0C247A3E6E5F") << false;
        QTest::newRow("space") << QStringLiteral(" E621E1F8-C36C-495A-93FC-0C247A3E6E5") << false;
        QTest::newRow("short") << QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void parsesUuids()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const auto uuid = Uuid::parse(text);
        QCOMPARE(uuid.has_value(), valid);
        if (uuid)
            QCOMPARE(Uuid::text(*uuid), text.toUpper());
    }
};

TAVIO_TEST(TextTest)
#include "TextTest.moc"
