#include "Base/Json.h"

#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cmath>
#include <limits>

Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(JsonFormat)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

JsonFormat prettyFormat(bool spaceBeforeColon = false)
{
    JsonFormat format;
    format.pretty = true;
    format.spaceBeforeColon = spaceBeforeColon;
    return format;
}

QJsonValue parsed(const char* text)
{
    // Wrapped in an array, since a bare number is not a JSON document for QJsonDocument.
    QJsonParseError error {};
    const QJsonDocument document
        = QJsonDocument::fromJson(QByteArray("[") + text + QByteArray("]"), &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad test JSON %s", text);
    return document.array().at(0);
}

} // namespace

class JsonTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keepsInsertionOrderUnlessSorted()
    {
        Json value = Json::object();
        value.insert(s("zeta"), 1).insert(s("alpha"), 2).insert(s("Zed"), 3).insert(s("é"), 4);
        value.insert(s("zeta"), 5); // replaced in place, keeps its position
        QCOMPARE(
            JsonWriter::write(value), QByteArray("{\"zeta\":5,\"alpha\":2,\"Zed\":3,\"é\":4}"));

        JsonFormat sorted;
        sorted.sortKeys = true;
        // UTF-16 code units: upper case before lower case, "é" (U+00E9) last.
        QCOMPARE(JsonWriter::write(value, sorted),
            QByteArray("{\"Zed\":3,\"alpha\":2,\"zeta\":5,\"é\":4}"));
    }

    void writesPrettyOutput_data()
    {
        QTest::addColumn<JsonFormat>("format");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("compact")
            << JsonFormat {}
            << QByteArray("{\"a\":1,\"list\":[true,null,{}],\"empty\":[],\"o\":{\"s\":\"x\"}}");
        QTest::newRow("pretty") << prettyFormat()
                                << QByteArray("{\n"
                                              "  \"a\": 1,\n"
                                              "  \"list\": [\n"
                                              "    true,\n"
                                              "    null,\n"
                                              "    {}\n"
                                              "  ],\n"
                                              "  \"empty\": [],\n"
                                              "  \"o\": {\n"
                                              "    \"s\": \"x\"\n"
                                              "  }\n"
                                              "}");
        JsonFormat four = prettyFormat(true);
        four.indent = 4;
        QTest::newRow("space before colon, indent 4") << four
                                                      << QByteArray("{\n"
                                                                    "    \"a\" : 1,\n"
                                                                    "    \"list\" : [\n"
                                                                    "        true,\n"
                                                                    "        null,\n"
                                                                    "        {}\n"
                                                                    "    ],\n"
                                                                    "    \"empty\" : [],\n"
                                                                    "    \"o\" : {\n"
                                                                    "        \"s\" : \"x\"\n"
                                                                    "    }\n"
                                                                    "}");
        JsonFormat inner = prettyFormat();
        inner.oneLineDepth = 1;
        QTest::newRow("one line from depth 1") << inner
                                               << QByteArray("{\n"
                                                             "  \"a\": 1,\n"
                                                             "  \"list\": [true, null, {}],\n"
                                                             "  \"empty\": [],\n"
                                                             "  \"o\": {\"s\": \"x\"}\n"
                                                             "}");
        JsonFormat top = prettyFormat();
        top.oneLineDepth = 0;
        QTest::newRow("one line from the top")
            << top
            << QByteArray(
                   "{\"a\": 1, \"list\": [true, null, {}], \"empty\": [], \"o\": {\"s\": \"x\"}}");
        JsonFormat compactOneLine;
        compactOneLine.oneLineDepth = 0;
        QTest::newRow("one line ignored when compact")
            << compactOneLine
            << QByteArray("{\"a\":1,\"list\":[true,null,{}],\"empty\":[],\"o\":{\"s\":\"x\"}}");
        JsonFormat compactSpaced;
        compactSpaced.spaceBeforeColon = true;
        QTest::newRow("space before colon ignored when compact")
            << compactSpaced
            << QByteArray("{\"a\":1,\"list\":[true,null,{}],\"empty\":[],\"o\":{\"s\":\"x\"}}");
    }

    void writesPrettyOutput()
    {
        QFETCH(JsonFormat, format);
        QFETCH(QByteArray, expected);
        Json value = Json::object();
        value.insert(s("a"), 1);
        value.insert(s("list"), Json::array().append(true).append(nullptr).append(Json::object()));
        value.insert(s("empty"), Json::array());
        value.insert(s("o"), Json::object().insert(s("s"), s("x")));
        QCOMPARE(JsonWriter::write(value, format), expected);
    }

    void emptyContainersAtTopLevel()
    {
        QCOMPARE(JsonWriter::write(Json::object(), prettyFormat()), QByteArray("{}"));
        QCOMPARE(JsonWriter::write(Json::array(), prettyFormat()), QByteArray("[]"));
    }

    void escapesStrings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("escapeSlashes");
        QTest::addColumn<bool>("asciiOnly");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("quote and backslash")
            << s("a\"b\\c") << false << false << QByteArray("\"a\\\"b\\\\c\"");
        QTest::newRow("named controls")
            << s("\b\f\n\r\t") << false << false << QByteArray("\"\\b\\f\\n\\r\\t\"");
        QTest::newRow("other controls") << QString(QChar(0)) + QChar(0x01) + QChar(0x1f) << false
                                        << false << QByteArray("\"\\u0000\\u0001\\u001f\"");
        QTest::newRow("DEL stays") << s("\x7f") << false << false << QByteArray("\"\x7f\"");
        QTest::newRow("slash kept") << s("a/b") << false << false << QByteArray("\"a/b\"");
        QTest::newRow("slash escaped") << s("a/b") << true << false << QByteArray("\"a\\/b\"");
        QTest::newRow("UTF-8 by default")
            << s("é😀") << false << false << QByteArray("\"\xc3\xa9\xf0\x9f\x98\x80\"");
        QTest::newRow("ascii only") << s("café") << false << true << QByteArray("\"caf\\u00e9\"");
        QTest::newRow("ascii only, emoji pair")
            << s("😀!") << false << true << QByteArray("\"\\ud83d\\ude00!\"");
        QTest::newRow("byte-order mark escaped") << QChar(0xfeff) + s("a") + QChar(0xfeff) << false
                                                 << false << QByteArray("\"\\ufeffa\\ufeff\"");
        QTest::newRow("ascii only, no-break space")
            << s("a\u00a0:") << false << true << QByteArray("\"a\\u00a0:\"");
    }

    void escapesStrings()
    {
        QFETCH(QString, text);
        QFETCH(bool, escapeSlashes);
        QFETCH(bool, asciiOnly);
        QFETCH(QByteArray, expected);
        JsonFormat format;
        format.escapeSlashes = escapeSlashes;
        format.asciiOnly = asciiOnly;
        QCOMPARE(JsonWriter::write(Json(text), format), expected);
        // Keys go through the same escaping, and any JSON reader gets the text back.
        const QByteArray object = JsonWriter::write(Json::object().insert(text, 0), format);
        QCOMPARE(QJsonDocument::fromJson(object).object().keys(), QStringList { text });
    }

    void unpairedSurrogates()
    {
        // Every Latin-1 character, a pair, then a lone high, a lone low and a high at the end.
        QString text;
        for (char16_t c = 0; c < 0x100; ++c)
            text += QChar(c);
        text += s("😀") + QChar(0xd800) + s("x") + QChar(0xdc00) + s("\u2028/") + QChar(0xdbff);
        JsonFormat format;
        format.escapeUnpairedSurrogates = true;
        // As Qt's own writer puts it, so a file it wrote reads back the same.
        const QByteArray qt = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
        QCOMPARE(JsonWriter::write(Json(text), format), qt.mid(1, qt.size() - 2));
        QVERIFY(JsonWriter::write(Json(text), format).endsWith("x\\udc00\xe2\x80\xa8/\\udbff\""));

        QCOMPARE(JsonWriter::write(Json(QString(QChar(0xd800)) + s("x"))), QByteArray("\"?x\""));
    }

    void writesNumbers_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<bool>("withPoint");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("integer") << Json(1) << true << QByteArray("1");
        QTest::newRow("int64 min") << Json(std::numeric_limits<qint64>::min()) << false
                                   << QByteArray("-9223372036854775808");
        QTest::newRow("whole double") << Json(1.0) << false << QByteArray("1");
        QTest::newRow("whole double with point") << Json(1.0) << true << QByteArray("1.0");
        QTest::newRow("negative whole with point") << Json(-42.0) << true << QByteArray("-42.0");
        QTest::newRow("shortest 0.1") << Json(0.1) << false << QByteArray("0.1");
        QTest::newRow("shortest sum")
            << Json(0.1 + 0.2) << false << QByteArray("0.30000000000000004");
        QTest::newRow("1e300") << Json(1e300) << false << QByteArray("1e+300");
        QTest::newRow("1e20 no point added") << Json(1e20) << true << QByteArray("1e+20");
        QTest::newRow("small") << Json(5e-324) << false << QByteArray("5e-324");
        QTest::newRow("negative zero") << Json(-0.0) << false << QByteArray("-0");
        QTest::newRow("NaN") << Json(std::nan("")) << true << QByteArray("null");
        QTest::newRow("infinity") << Json(std::numeric_limits<double>::infinity()) << false
                                  << QByteArray("null");
        QTest::newRow("minus infinity")
            << Json(-std::numeric_limits<double>::infinity()) << false << QByteArray("null");
    }

    void writesNumbers()
    {
        QFETCH(Json, value);
        QFETCH(bool, withPoint);
        QFETCH(QByteArray, expected);
        JsonFormat format;
        format.wholeDoublesWithPoint = withPoint;
        QCOMPARE(JsonWriter::write(value, format), expected);
    }

    void shortestFormRoundTrips()
    {
        for (double d :
            { 0.1, 1.0 / 3, 123456.789, 2.2250738585072014e-308, 1.7976931348623157e308 }) {
            const QByteArray text = JsonWriter::write(Json(d));
            QCOMPARE(parsed(text.constData()).toDouble(), d);
        }
    }

    void fromQtSplitsIntegersFromDoubles_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("integer");
        QTest::addColumn<QByteArray>("written");

        QTest::newRow("3") << QByteArray("3") << true << QByteArray("3");
        // Qt already keeps whole numbers written with a point as integers.
        QTest::newRow("3.0") << QByteArray("3.0") << true << QByteArray("3");
        QTest::newRow("3.5") << QByteArray("3.5") << false << QByteArray("3.5");
        QTest::newRow("-7") << QByteArray("-7") << true << QByteArray("-7");
        QTest::newRow("1e3") << QByteArray("1e3") << true << QByteArray("1000");
        QTest::newRow("2^53+1 exact")
            << QByteArray("9007199254740993") << true << QByteArray("9007199254740993");
        QTest::newRow("int64 max")
            << QByteArray("9223372036854775807") << true << QByteArray("9223372036854775807");
        QTest::newRow("1e20") << QByteArray("1e20") << false << QByteArray("1e+20");
    }

    void fromQtSplitsIntegersFromDoubles()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, integer);
        QFETCH(QByteArray, written);
        const Json value = Json::fromQt(parsed(text.constData()));
        QCOMPARE(value.isInteger(), integer);
        QCOMPARE(value.isDouble(), !integer);
        QCOMPARE(JsonWriter::write(value), written);
    }

    void fromQtOfBuiltDoubles()
    {
        QVERIFY(Json::fromQt(QJsonValue(2.0)).isInteger());
        QCOMPARE(Json::fromQt(QJsonValue(-1e15)).toInteger(), qint64(-1e15));
        QVERIFY(Json::fromQt(QJsonValue(9.3e18)).isDouble());
        QVERIFY(Json::fromQt(QJsonValue(std::numeric_limits<double>::infinity())).isDouble());
    }

    void fromQtConvertsContainers()
    {
        const QJsonValue source = parsed("{\"b\":[1,\"x\",false,null],\"a\":{\"n\":2.5}}");
        const Json value = Json::fromQt(source);
        QVERIFY(value.isObject());
        QCOMPARE(value.toObject().first().first, s("a")); // QJsonObject's sorted order
        QCOMPARE(value.value(s("a")).value(s("n")).toDouble(), 2.5);
        QCOMPARE(value.value(s("b")).toArray().size(), 4);
        QVERIFY(value.value(s("b")).toArray().at(3).isNull());
        QVERIFY(value.contains(s("b")));
        QVERIFY(!value.contains(s("c")));
        QVERIFY(value.value(s("c")).isNull());
        QCOMPARE(value.toQt(), source);
    }

    void readsNumbersSafely_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<std::optional<qint64>>("integer");
        QTest::addColumn<bool>("fitsInt32");
        QTest::addColumn<std::optional<double>>("number");

        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("3") << parsed("3") << std::optional<qint64>(3) << true
                           << std::optional<double>(3);
        QTest::newRow("3.0") << parsed("3.0") << std::optional<qint64>(3) << true
                             << std::optional<double>(3);
        QTest::newRow("3.5") << parsed("3.5") << std::optional<qint64>() << false
                             << std::optional<double>(3.5);
        QTest::newRow("2^53") << parsed("9007199254740992")
                              << std::optional<qint64>(9007199254740992LL) << false
                              << std::optional<double>(9007199254740992.0);
        QTest::newRow("2^53 as double")
            << parsed("9007199254740992.0") << std::optional<qint64>(9007199254740992LL) << false
            << std::optional<double>(9007199254740992.0);
        QTest::newRow("int32 max") << parsed("2147483647") << std::optional<qint64>(2147483647)
                                   << true << std::optional<double>(2147483647.0);
        QTest::newRow("int32 max + 1")
            << parsed("2147483648") << std::optional<qint64>(2147483648LL) << false
            << std::optional<double>(2147483648.0);
        QTest::newRow("int32 min") << parsed("-2147483648") << std::optional<qint64>(-2147483648LL)
                                   << true << std::optional<double>(-2147483648.0);
        QTest::newRow("1e20") << parsed("1e20") << std::optional<qint64>() << false
                              << std::optional<double>(1e20);
        QTest::newRow("2^63 as double")
            << parsed("9223372036854775808.0") << std::optional<qint64>() << false
            << std::optional<double>(9223372036854775808.0);
        QTest::newRow("-2^63 as double")
            << parsed("-9223372036854775808.0")
            << std::optional<qint64>(std::numeric_limits<qint64>::min()) << false
            << std::optional<double>(-9223372036854775808.0);
        QTest::newRow("string 3") << parsed("\"3\"") << std::optional<qint64>() << false
                                  << std::optional<double>();
        QTest::newRow("bool") << parsed("true") << std::optional<qint64>() << false
                              << std::optional<double>();
        QTest::newRow("null") << parsed("null") << std::optional<qint64>() << false
                              << std::optional<double>();
        QTest::newRow("infinity") << QJsonValue(inf) << std::optional<qint64>() << false
                                  << std::optional<double>();
        QTest::newRow("NaN") << QJsonValue(std::nan("")) << std::optional<qint64>() << false
                             << std::optional<double>();
    }

    void readsNumbersSafely()
    {
        QFETCH(QJsonValue, value);
        QFETCH(std::optional<qint64>, integer);
        QFETCH(bool, fitsInt32);
        QFETCH(std::optional<double>, number);
        QCOMPARE(JsonRead::integer(value), integer);
        QCOMPARE(JsonRead::int32(value).has_value(), fitsInt32);
        if (fitsInt32)
            QCOMPARE(qint64(*JsonRead::int32(value)), *integer);
        QCOMPARE(JsonRead::number(value), number);
    }

    void readsIntegersFromNumbersOrTexts_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<std::optional<qint64>>("expected");

        const std::optional<qint64> none;
        QTest::newRow("number") << parsed("42") << std::optional<qint64>(42);
        QTest::newRow("integer past 2^53")
            << parsed("9007199254740993") << std::optional<qint64>(9007199254740993LL);
        QTest::newRow("fraction") << parsed("3.5") << none;
        QTest::newRow("text") << parsed("\"42\"") << std::optional<qint64>(42);
        QTest::newRow("text with plus") << parsed("\"+42\"") << std::optional<qint64>(42);
        QTest::newRow("negative text") << parsed("\"-3\"") << std::optional<qint64>(-3);
        QTest::newRow("lowest text") << parsed("\"-9223372036854775808\"")
                                     << std::optional(std::numeric_limits<qint64>::min());
        QTest::newRow("text past the range") << parsed("\"9223372036854775808\"") << none;
        QTest::newRow("spaced text") << parsed("\" 7\"") << none;
        QTest::newRow("fraction text") << parsed("\"4.5\"") << none;
        QTest::newRow("empty text") << parsed("\"\"") << none;
        QTest::newRow("Arabic-Indic digits") << QJsonValue(s("\u0664\u0662")) << none;
        QTest::newRow("bool") << parsed("true") << none;
        QTest::newRow("null") << parsed("null") << none;
        QTest::newRow("array") << parsed("[1]") << none;
    }

    void readsIntegersFromNumbersOrTexts()
    {
        QFETCH(QJsonValue, value);
        QFETCH(std::optional<qint64>, expected);
        QCOMPARE(JsonRead::integerOrText(value), expected);
    }

    void readsFieldsStrictly()
    {
        const QJsonObject object = parsed("{\"s\":\"x\",\"b\":false,\"n\":null,\"i\":3,"
                                          "\"texts\":[\"a\",\"b\"],\"mixed\":[\"a\",1]}")
                                       .toObject();
        QCOMPARE(JsonRead::present(object, s("s")), std::optional(QJsonValue(s("x"))));
        QVERIFY(!JsonRead::present(object, s("n"))); // null
        QVERIFY(!JsonRead::present(object, s("missing")));
        QCOMPARE(JsonRead::present(object, s("b")), std::optional(QJsonValue(false)));

        QCOMPARE(JsonRead::string(object.value(s("s"))), std::optional(s("x")));
        QVERIFY(!JsonRead::string(object.value(s("i"))));
        QVERIFY(!JsonRead::string(object.value(s("n"))));
        QCOMPARE(JsonRead::boolean(object.value(s("b"))), std::optional(false));
        QVERIFY(!JsonRead::boolean(object.value(s("i"))));

        QCOMPARE(JsonRead::strings(object.value(s("texts"))),
            std::optional(QStringList { s("a"), s("b") }));
        QCOMPARE(JsonRead::strings(parsed("[]")), std::optional(QStringList()));
        QVERIFY(!JsonRead::strings(object.value(s("mixed"))));
        QVERIFY(!JsonRead::strings(object.value(s("s"))));
        QCOMPARE(JsonRead::list(object.value(s("mixed")),
                     [](const QJsonValue& v) { return std::optional(v.isString()); }),
            std::optional(QList<bool> { true, false }));
    }

    // Bytes of any origin: an object or an array reads, anything else gives where the parser
    // stopped; object() takes only an object.
    void readsBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QJsonValue>("value"); // undefined: nothing read
        QTest::addColumn<int>("offset");
        QTest::newRow("object") << QByteArray(" {\"a\":1} ") << parsed("{\"a\":1}") << -1;
        QTest::newRow("array") << QByteArray("[1]") << parsed("[1]") << -1;
        QTest::newRow("empty") << QByteArray() << QJsonValue(QJsonValue::Undefined) << 0;
        QTest::newRow("cut") << QByteArray("{\"a\":") << QJsonValue(QJsonValue::Undefined) << 5;
        QTest::newRow("a number alone")
            << QByteArray("3") << QJsonValue(QJsonValue::Undefined) << 1;
        QTest::newRow("trailing bytes")
            << QByteArray("{} x") << QJsonValue(QJsonValue::Undefined) << 3;
    }

    void readsBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QJsonValue, value);
        QFETCH(int, offset);
        int stopped = -1;
        const std::optional<QJsonValue> read = JsonRead::parse(bytes, &stopped);
        QCOMPARE(read.value_or(QJsonValue(QJsonValue::Undefined)), value);
        QCOMPARE(stopped, offset);
        const std::optional<QJsonObject> object = JsonRead::object(bytes);
        QCOMPARE(object.has_value(), value.isObject());
        if (object)
            QCOMPARE(*object, value.toObject());
    }

    void readsOptionalKeys()
    {
        const QJsonObject object = parsed("{\"s\":\"x\",\"n\":null,\"i\":3}").toObject();
        std::optional<QString> out = s("kept");
        QVERIFY(JsonRead::optional(object, s("missing"), out, JsonRead::string));
        QCOMPARE(out, std::optional(s("kept")));
        QVERIFY(JsonRead::optional(object, s("n"), out, JsonRead::string));
        QCOMPARE(out, std::optional(s("kept")));
        QVERIFY(JsonRead::optional(object, s("s"), out, JsonRead::string));
        QCOMPARE(out, std::optional(s("x")));
        QVERIFY(!JsonRead::optional(object, s("i"), out, JsonRead::string));
        QVERIFY(!out);
        std::optional<qint64> number;
        QVERIFY(JsonRead::optional(object, s("i"), number, JsonRead::integer));
        QCOMPARE(number, std::optional<qint64>(3));
    }

    void accessorsOfOtherTypesGiveDefaults()
    {
        const Json text(s("x"));
        QCOMPARE(text.toInteger(), 0);
        QCOMPARE(text.toDouble(), 0.0);
        QVERIFY(!text.toBool());
        QVERIFY(text.toArray().isEmpty());
        QVERIFY(text.toObject().isEmpty());
        QCOMPARE(Json(7).toDouble(), 7.0);
        QCOMPARE(Json(s("x")).toString(), s("x"));
    }

    void insertIfSkipsAbsentValues()
    {
        Json value = Json::object();
        value.insertIf(s("a"), std::optional<QString>(s("x")));
        value.insertIf(s("b"), std::optional<int>());
        QCOMPARE(JsonWriter::write(value), QByteArray("{\"a\":\"x\"}"));
    }
};

TAVIO_TEST(JsonTest)
#include "JsonTest.moc"
