#include "Base/Decimal.h"

#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

using Sign = Decimal::Sign;

Q_DECLARE_METATYPE(Decimal::Sign)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<quint64>)

namespace {

constexpr qint64 lowest = std::numeric_limits<qint64>::min();
constexpr qint64 highest = std::numeric_limits<qint64>::max();

} // namespace

class DecimalTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsIntegers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Sign>("sign");
        QTest::addColumn<qint64>("minimum");
        QTest::addColumn<qint64>("maximum");
        QTest::addColumn<std::optional<qint64>>("expected");
        const auto row
            = [](const char* name, const QString& text, Sign sign, std::optional<qint64> expected,
                  qint64 minimum = lowest, qint64 maximum = highest) {
                  QTest::newRow(name) << text << sign << minimum << maximum << expected;
              };
        const std::optional<qint64> none;
        row("digits", u"42"_s, Sign::either, 42);
        row("leading zeros", u"007"_s, Sign::either, 7);
        row("many leading zeros", QString(40, u'0') + u"1"_s, Sign::none, 1);
        row("plus", u"+42"_s, Sign::either, 42);
        row("plus where allowed alone", u"+42"_s, Sign::plus, 42);
        row("plus where none is allowed", u"+42"_s, Sign::none, none);
        row("minus", u"-3"_s, Sign::either, -3);
        row("minus where only plus is", u"-3"_s, Sign::plus, none);
        row("minus where none is allowed", u"-3"_s, Sign::none, none);
        row("minus zero", u"-0"_s, Sign::either, 0);
        row("empty", QString(), Sign::either, none);
        row("sign alone", u"+"_s, Sign::either, none);
        row("minus alone", u"-"_s, Sign::either, none);
        row("two signs", u"+-1"_s, Sign::either, none);
        row("leading space", u" 7"_s, Sign::either, none);
        row("trailing space", u"7 "_s, Sign::either, none);
        row("trailing letter", u"1a"_s, Sign::either, none);
        row("fraction", u"1.0"_s, Sign::either, none);
        row("Arabic-Indic digits", u"\u0668\u0660"_s, Sign::either, none);
        row("fullwidth digit", u"\uFF11"_s, Sign::either, none);
        row("highest", u"9223372036854775807"_s, Sign::either, highest);
        row("past the highest", u"9223372036854775808"_s, Sign::either, none);
        row("lowest", u"-9223372036854775808"_s, Sign::either, lowest);
        row("past the lowest", u"-9223372036854775809"_s, Sign::either, none);
        row("past 64 bits", u"99999999999999999999999"_s, Sign::either, none);
        row("top of a range", u"65535"_s, Sign::plus, 65535, 0, 65535);
        row("past a range", u"65536"_s, Sign::plus, none, 0, 65535);
        row("minus zero in a range from zero", u"-0"_s, Sign::either, 0, 0, highest);
        row("below a range", u"-1"_s, Sign::either, none, 0, highest);
    }

    void readsIntegers()
    {
        QFETCH(QString, text);
        QFETCH(Sign, sign);
        QFETCH(qint64, minimum);
        QFETCH(qint64, maximum);
        QFETCH(std::optional<qint64>, expected);
        QCOMPARE(Decimal::integer(text, sign, minimum, maximum), expected);
    }

    void readsUnsignedIntegers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Sign>("sign");
        QTest::addColumn<std::optional<quint64>>("expected");
        const std::optional<quint64> none;
        QTest::newRow("highest") << u"18446744073709551615"_s << Sign::plus
                                 << std::optional(std::numeric_limits<quint64>::max());
        QTest::newRow("past the highest") << u"18446744073709551616"_s << Sign::plus << none;
        QTest::newRow("plus") << u"+5"_s << Sign::plus << std::optional<quint64>(5);
        QTest::newRow("plus where none is allowed") << u"+5"_s << Sign::none << none;
        QTest::newRow("minus zero") << u"-0"_s << Sign::either << none;
        QTest::newRow("sign alone") << u"+"_s << Sign::plus << none;
    }

    void readsUnsignedIntegers()
    {
        QFETCH(QString, text);
        QFETCH(Sign, sign);
        QFETCH(std::optional<quint64>, expected);
        QCOMPARE(Decimal::unsignedInteger(text, sign), expected);
    }

    void readsDigitsInPlace()
    {
        const QString day = u"2031-03-07"_s;
        QCOMPARE(Decimal::digits(day, 0, 4), std::optional(2031));
        QCOMPARE(Decimal::digits(day, 5, 2), std::optional(3));
        QCOMPARE(Decimal::digits(day, 0, 0), std::optional(0));
        QVERIFY(!Decimal::digits(day, 3, 2)); // "1-"
        QVERIFY(!Decimal::digits(day, 8, 3)); // past the end
        QVERIFY(!Decimal::digits(u"\u0662\u0660"_s, 0, 2));

        QVERIFY(Decimal::isDigits(u"0123"_s));
        QVERIFY(!Decimal::isDigits(QString()));
        QVERIFY(!Decimal::isDigits(u"+1"_s));
        QVERIFY(!Decimal::isDigits(u"12\u0663"_s));
        QCOMPARE(Decimal::leadingDigits(u"12h30"_s), 2);
        QCOMPARE(Decimal::leadingDigits(u"h30"_s), 0);
        QCOMPARE(Decimal::leadingDigits(u"2031"_s), 4);
    }
};

TAVIO_TEST(DecimalTest)
#include "DecimalTest.moc"
