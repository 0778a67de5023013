/*
 * Checks the free functions that turn hub replies and JSON values into records, by running them
 * over tables of input and expected result. Qt Test passes the rows filled by a _data slot to the
 * slot with the same base name. In the tables an empty byte array, an empty optional or a 0 stands
 * for "no result". The slots are named after the functions they test, so the calls need the
 * leading :: to reach the function instead of the slot itself. The slots share no state and can
 * run in any order.
 */
#include "Hub/HubRecords.h"
#include "RecordsJson.h"
#include "support/TestMain.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

// These let an optional be a test column, so that "no value" can be written in a row as it is,
// without setting a special number or text aside for it.
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QString>)

class HubRecordsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // With attributes present, they become the record and the id of the item is laid over them:
    // '12' replaces 99. If neither has an id, the record gets an empty one.
    void apiItem_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("expected"); // empty: none

        QTest::newRow("item id over attributes id")
            << js("{'data': {'id': '12', 'type': 'companies', 'attributes': {'id': 99, 'name': 'Acme'}}}")
            << js("{'id': '12', 'name': 'Acme'}");
        QTest::newRow("attributes id kept")
            << js("{'data': {'attributes': {'id': 99, 'name': 'Acme'}}}")
            << js("{'id': 99, 'name': 'Acme'}");
        QTest::newRow("no id at all")
            << js("{'data': {'attributes': {'name': 'Acme'}}}") << js("{'id': '', 'name': 'Acme'}");
        // The id keeps its JSON type, so a reader of the record has to be ready for both a number
        // and a text.
        QTest::newRow("numeric item id stays a number")
            << js("{'data': {'id': 7, 'attributes': {}}}") << js("{'id': 7}");
        QTest::newRow("record at the top level")
            << js("{'id': '3', 'attributes': {'name': 'x'}, 'links': {}}")
            << js("{'id': '3', 'name': 'x'}");
        // Without attributes the object is taken as it stands, and no empty id is added.
        QTest::newRow("plain fields under data")
            << js("{'data': {'name': 'x'}, 'meta': 1}") << js("{'name': 'x'}");
        QTest::newRow("plain object") << js("{'name': 'x'}") << js("{'name': 'x'}");
        // When data is not an object, the reply itself is the record, with data still in it. Only
        // a reply that is not a JSON object gives nothing.
        QTest::newRow("data array: the whole object")
            << js("{'data': [1], 'meta': 2}") << js("{'data': [1], 'meta': 2}");
        QTest::newRow("data null: the whole object")
            << js("{'data': null, 'a': 1}") << js("{'data': null, 'a': 1}");
        QTest::newRow("top-level array") << js("[{'id': 1}]") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("{data") << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }

    void apiItem()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, expected);
        // The expected text is parsed again below, so the comparison is between objects and the
        // order of their keys does not matter.
        const auto item = ::apiItem(reply);
        if (expected.isEmpty())
            QVERIFY(!item);
        else
            QCOMPARE(item, std::optional(QJsonDocument::fromJson(expected).object()));
    }

    // Stricter than apiItem(): there is no falling back to the whole reply, so data must be an
    // array. Entries that are not objects are skipped and do not spoil the rest.
    void apiList_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("expected"); // empty: none

        QTest::newRow("non-objects dropped")
            << js("{'data': [3, {'name': 'flat'}, 'x', null]}") << js("[{'name': 'flat'}]");
        // The first row has 5 laid over 9, the second has no id anywhere and gets an empty one,
        // and the third keeps the 'x' from its attributes.
        QTest::newRow("ids laid over attributes, order kept")
            << js("{'data': [{'id': 5, 'attributes': {'id': 9, 'a': 1}}, {'attributes': {'b': 2}},"
                  " {'attributes': {'id': 'x', 'c': 3}}]}")
            << js("[{'id': 5, 'a': 1}, {'id': '', 'b': 2}, {'id': 'x', 'c': 3}]");
        QTest::newRow("empty list") << js("{'data': []}") << js("[]");
        QTest::newRow("data object") << js("{'data': {'id': 1}}") << QByteArray();
        QTest::newRow("no data") << js("{'items': []}") << QByteArray();
        QTest::newRow("top-level array") << js("[{'id': 1}]") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("nope") << QByteArray();
    }

    void apiList()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, expected);
        const auto rows = ::apiList(reply);
        // An empty list is written "[]", which is two bytes long and so does not count as empty
        // here. That keeps "a list with nothing in it" apart from "no list". The early return
        // keeps the code below from reading an optional without a value.
        if (expected.isEmpty()) {
            QVERIFY(!rows);
            return;
        }
        QVERIFY(rows);
        QJsonArray actual;
        for (const QJsonObject& row : *rows)
            actual.append(row);
        QCOMPARE(actual, QJsonDocument::fromJson(expected).array());
    }

    // Text must be a whole number from first to last character, with at most one sign and ASCII
    // digits. Blanks around it are refused here, whereas text() trims them.
    void integer_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<std::optional<qint64>>("expected");

        constexpr qint64 max = std::numeric_limits<qint64>::max();
        constexpr qint64 min = std::numeric_limits<qint64>::min();
        const std::optional<qint64> none;
        QTest::newRow("integer") << QJsonValue(42) << std::optional<qint64>(42);
        QTest::newRow("text") << QJsonValue(u"42"_s) << std::optional<qint64>(42);
        QTest::newRow("plus sign") << QJsonValue(u"+7"_s) << std::optional<qint64>(7);
        QTest::newRow("minus sign") << QJsonValue(u"-12"_s) << std::optional<qint64>(-12);
        QTest::newRow("leading space") << QJsonValue(u" 42"_s) << none;
        QTest::newRow("trailing space") << QJsonValue(u"42 "_s) << none;
        QTest::newRow("empty text") << QJsonValue(u""_s) << none;
        QTest::newRow("sign alone") << QJsonValue(u"-"_s) << none;
        QTest::newRow("two signs") << QJsonValue(u"+-1"_s) << none;
        QTest::newRow("fraction text") << QJsonValue(u"4.5"_s) << none;
        QTest::newRow("other digits") << QJsonValue(u"٤٢"_s) << none;
        QTest::newRow("largest text") << QJsonValue(u"9223372036854775807"_s) << std::optional(max);
        QTest::newRow("smallest text") << QJsonValue(u"-9223372036854775808"_s) << std::optional(min);
        QTest::newRow("text past the range") << QJsonValue(u"9223372036854775808"_s) << none;
        // Numbers are cut towards zero, so -3.9 gives -3 where rounding down would give -4. A
        // fraction written as text gives nothing at all.
        QTest::newRow("fraction") << QJsonValue(3.9) << std::optional<qint64>(3);
        QTest::newRow("negative fraction") << QJsonValue(-3.9) << std::optional<qint64>(-3);
        // This is 2^53 + 1, which a double cannot hold: passing through one would give
        // 9007199254740992. The value has to stay an integer all the way from the parser.
        QTest::newRow("integer past 2^53")
            << jsValue("9007199254740993") << std::optional<qint64>(9007199254740993);
        // The two limits are not alike: 2^63 is one more than the largest qint64, while -2^63 is
        // exactly the smallest. A range check on doubles must refuse the first and accept the
        // second.
        QTest::newRow("2^63") << QJsonValue(9223372036854775808.0) << none;
        QTest::newRow("-2^63") << QJsonValue(-9223372036854775808.0) << std::optional(min);
        QTest::newRow("huge") << jsValue("1e300") << none;
        QTest::newRow("huge negative") << jsValue("-1e300") << none;
        QTest::newRow("infinity") << QJsonValue(std::numeric_limits<double>::infinity()) << none;
        QTest::newRow("not a number") << QJsonValue(std::nan("")) << none;
        QTest::newRow("boolean") << QJsonValue(true) << none;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << none;
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << none;
        QTest::newRow("array") << jsValue("[1]") << none;
        QTest::newRow("object") << jsValue("{'id': 1}") << none;
    }

    void integer()
    {
        QFETCH(QJsonValue, value);
        QFETCH(std::optional<qint64>, expected);
        QCOMPARE(::integer(value), expected);
    }

    void text_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<std::optional<QString>>("expected");

        const std::optional<QString> none;
        QTest::newRow("trimmed") << QJsonValue(u"  Atelier Brun\n"_s)
                                 << std::optional(u"Atelier Brun"_s);
        QTest::newRow("inner spaces kept")
            << QJsonValue(u"\tA  B\r\n"_s) << std::optional(u"A  B"_s);
        // Trimming covers Unicode spaces too, here a no-break space in front and a line separator
        // at the end.
        QTest::newRow("no-break spaces trimmed")
            << QJsonValue(u"\u00A0x\u2028"_s) << std::optional(u"x"_s);
        // Text with nothing left after trimming gives no value, so a caller that gets a text has
        // at least one character in it.
        QTest::newRow("spaces only") << QJsonValue(u"   "_s) << none;
        QTest::newRow("empty") << QJsonValue(u""_s) << none;
        QTest::newRow("number") << QJsonValue(12) << none;
        QTest::newRow("boolean") << QJsonValue(false) << none;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << none;
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << none;
    }

    void text()
    {
        QFETCH(QJsonValue, value);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(::text(value), expected);
    }

    // Names are compared word by word, in any order, ignoring case and accents. All words must
    // match on both sides, so one too few or one too many finds nobody.
    void personNamed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("expected"); // the person's "id", 0: none

        QTest::newRow("as written") << u"Tilo Fornetti"_s << 1;
        QTest::newRow("words swapped") << u"Fornetti Tilo"_s << 1;
        QTest::newRow("case") << u"TILO fornetti"_s << 1;
        QTest::newRow("accents added") << u"Tîlo Fornétti"_s << 1;
        QTest::newRow("accents dropped") << u"elise noe"_s << 4;
        QTest::newRow("doubled and outer spaces") << u"  Tilo   Fornetti "_s << 1;
        // Only the space character separates words: "Jean-Luc" is one word and does not match
        // "Jean Luc", and a tab does not split a name either.
        QTest::newRow("hyphen keeps one word") << u"Merand Jean-Luc"_s << 2;
        QTest::newRow("hyphen split") << u"Jean Luc Merand"_s << 0;
        QTest::newRow("word missing") << u"Tilo"_s << 0;
        QTest::newRow("word extra") << u"Tilo Fornetti Junior"_s << 0;
        QTest::newRow("tab is no separator") << u"Tilo\tFornetti"_s << 0;
        // The last name of this person is the number 12, which is no text and is left out, so the
        // first name alone is the whole name.
        QTest::newRow("no last name") << u"Anna"_s << 3;
        QTest::newRow("blank") << u"   "_s << 0;
    }

    void personNamed()
    {
        QFETCH(QString, name);
        QFETCH(int, expected);
        // The duplicate Tilo Fornetti (5) shows that the first in list order wins.
        const QJsonArray persons = QJsonDocument::fromJson(js(
            "[{'id': 1, 'first_name': 'Tilo', 'last_name': 'Fornetti'},"
            " {'id': 2, 'first_name': 'Jean-Luc', 'last_name': 'Mérand'},"
            " {'id': 3, 'first_name': 'Anna', 'last_name': 12},"
            " {'id': 4, 'first_name': 'Élise', 'last_name': 'Noé'},"
            " {'id': 5, 'first_name': 'tilo', 'last_name': 'FORNETTI'}]")).array();
        // The array's order is kept, since it decides between persons 1 and 5, who have the same
        // name once case is ignored.
        QList<QJsonObject> list;
        for (const QJsonValue& person : persons)
            list.append(person.toObject());
        const auto found = ::personNamed(name, list);
        // When a person is expected but none is found, the empty object gives id 0, so the
        // comparison fails with a clear message instead of reading an optional without a value.
        if (expected == 0)
            QVERIFY(!found);
        else
            QCOMPARE(found.value_or(QJsonObject()).value(u"id"_s).toInt(), expected);
    }
};

TAVIO_TEST(HubRecordsTest)
#include "HubRecordsTest.moc"
