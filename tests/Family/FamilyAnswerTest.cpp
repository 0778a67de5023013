#include "Family/FamilyAnswer.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// JSON written with single quotes, for readable tables.
QByteArray json(const char* text)
{
    return QByteArray(text).replace('\'', '"');
}

QJsonValue value(const char* text)
{
    return QJsonDocument::fromJson(json("[") + json(text) + "]").array().at(0);
}

QString codePoints(const QString& text)
{
    QStringList out;
    for (const char32_t c : text.toUcs4())
        out.append(QString::number(uint(c), 16).toUpper());
    return out.join(u' ');
}

} // namespace

class FamilyAnswerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buttonTarget()
    {
        const auto ref = VunRef::make(VunRef::Kind::call, u"c-1"_s);
        const FamilyButton both { u"Rappeler"_s, VunApp::nyra, ref, QUrl(u"https://x.example"_s) };
        QCOMPARE(both.url(), QUrl(u"nyra://open?ref=vun:call/c-1"_s));
        const FamilyButton linkOnly { u"Voir"_s, VunApp::garno, std::nullopt,
            QUrl(u"https://x.example"_s) };
        QCOMPARE(linkOnly.url(), QUrl(u"https://x.example"_s));
        const FamilyButton neither { u"Ouvrir Nyra"_s, VunApp::nyra };
        QCOMPARE(neither.url(), std::nullopt);
    }

    void relanceCountsInEqualityAndHash()
    {
        FamilyButton a { u"Devis 12"_s, VunApp::garno };
        FamilyButton b = a;
        b.relance = Relance {
            .quote = true, .number = u"12"_s, .amount = u"100 €"_s, .client = u"Nova"_s
        };
        QVERIFY(!(a == b));
        QCOMPARE(QSet<FamilyButton>({ a, b, a }).size(), 2);
        FamilyButton c = b;
        c.relance->to = u"a@b.example"_s;
        QVERIFY(!(b == c));
        QVERIFY((FamilyAnswer { u"x"_s, { a } }) == (FamilyAnswer { u"x"_s, { a } }));
    }

    void rowsOfAListReply_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("rows"); // empty: absent

        QTest::newRow("row id wins")
            << json("{'data': [{'id': 7, 'attributes': {'name': 'A', 'id': 9}}]}")
            << json("[{'name': 'A', 'id': 7}]");
        QTest::newRow("attributes id kept")
            << json("{'data': [{'type': 't', 'attributes': {'id': '9'}}]}")
            << json("[{'id': '9'}]");
        QTest::newRow("no id anywhere") << json("{'data': [{'attributes': {'name': 'A'}}]}")
                                        << json("[{'name': 'A', 'id': ''}]");
        QTest::newRow("no attributes") << json("{'data': [{'type': 't', 'id': 3, 'name': 'A'}]}")
                                       << json("[{'type': 't', 'id': 3, 'name': 'A'}]");
        QTest::newRow("attributes not an object")
            << json("{'data': [{'id': 3, 'attributes': [1]}]}")
            << json("[{'id': 3, 'attributes': [1]}]");
        QTest::newRow("non-objects dropped")
            << json("{'data': [1, 'x', {'id': 2}]}") << json("[{'id': 2}]");
        QTest::newRow("empty data") << json("{'data': []}") << json("[]");
        QTest::newRow("top-level array") << json("[{'id': 1}]") << QByteArray();
        QTest::newRow("data object") << json("{'data': {'id': 1}}") << QByteArray();
        QTest::newRow("no data") << json("{'items': []}") << QByteArray();
        QTest::newRow("not json") << QByteArray("<html>") << QByteArray();
    }

    void rowsOfAListReply()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, rows);
        const auto got = apiRows(body);
        QCOMPARE(got.has_value(), !rows.isEmpty());
        if (!got)
            return;
        QJsonArray array;
        for (const QJsonObject& row : *got)
            array.append(row);
        QCOMPARE(array, QJsonDocument::fromJson(rows).array());
    }

    void textField_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("present");

        QTest::newRow("trimmed") << json("' \\n Devis \\t\\n'") << u"Devis"_s << true;
        QTest::newRow("no-break spaces") << json("'\u00a0Devis\u2028'") << u"Devis"_s << true;
        QTest::newRow("spaces only") << json("'   '") << QString() << false;
        QTest::newRow("empty") << json("''") << QString() << false;
        QTest::newRow("integer") << json("12") << u"12"_s << true;
        QTest::newRow("whole double") << json("12.0") << u"12"_s << true;
        QTest::newRow("fraction") << json("3.25") << u"3.25"_s << true;
        QTest::newRow("negative") << json("-7") << u"-7"_s << true;
        QTest::newRow("large id") << json("9007199254740993") << u"9007199254740993"_s << true;
        QTest::newRow("true") << json("true") << u"1"_s << true;
        QTest::newRow("false") << json("false") << u"0"_s << true;
        QTest::newRow("null") << json("null") << QString() << false;
        QTest::newRow("array") << json("['a']") << QString() << false;
        QTest::newRow("object") << json("{'a': 1}") << QString() << false;
    }

    void textField()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, expected);
        QFETCH(bool, present);
        const QJsonObject object = QJsonDocument::fromJson("{\"k\": " + value + "}").object();
        QVERIFY(object.contains(u"k"_s));
        const auto got = str(object, u"k"_s);
        QCOMPARE(got.has_value(), present);
        if (got)
            QCOMPARE(*got, expected);
        QVERIFY(!str(object, u"missing"_s));
    }

    void numberOfAValue_data()
    {
        QTest::addColumn<QByteArray>("value"); // empty: an absent value
        QTest::addColumn<double>("expected");

        QTest::newRow("absent") << QByteArray() << 0.0;
        QTest::newRow("integer") << json("42") << 42.0;
        QTest::newRow("double") << json("-3.5") << -3.5;
        QTest::newRow("large integer") << json("9007199254740993") << 9007199254740992.0;
        QTest::newRow("true") << json("true") << 1.0;
        QTest::newRow("false") << json("false") << 0.0;
        QTest::newRow("text with point") << json("'1234.56'") << 1234.56;
        QTest::newRow("text with sign") << json("'-2.5'") << -2.5;
        QTest::newRow("text with plus") << json("'+2.5'") << 2.5;
        QTest::newRow("text with exponent") << json("'1.5e3'") << 1500.0;
        QTest::newRow("text decimal comma") << json("'1234,56'") << 0.0;
        QTest::newRow("text leading space") << json("' 12'") << 0.0;
        QTest::newRow("text trailing unit") << json("'12 €'") << 0.0;
        QTest::newRow("text empty") << json("''") << 0.0;
        QTest::newRow("text sign only") << json("'-'") << 0.0;
        QTest::newRow("text two signs") << json("'+-1'") << 0.0;
        QTest::newRow("text hexadecimal") << json("'0x10'") << 0.0;
        QTest::newRow("text infinity") << json("'inf'") << 0.0;
        QTest::newRow("text nan") << json("'nan'") << 0.0;
        QTest::newRow("text out of range") << json("'1e400'") << 0.0;
        QTest::newRow("null") << json("null") << 0.0;
        QTest::newRow("array") << json("[1]") << 0.0;
    }

    void numberOfAValue()
    {
        QFETCH(QByteArray, value);
        QFETCH(double, expected);
        const QJsonValue json
            = value.isEmpty() ? QJsonValue(QJsonValue::Undefined) : ::value(value.constData());
        QCOMPARE(number(json), expected);
    }

    void euroAmounts_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected"); // code points

        QTest::newRow("thousands") << 1234.5 << u"31 202F 32 33 34 2C 35 30 A0 20AC"_s;
        QTest::newRow("zero") << 0.0 << u"30 2C 30 30 A0 20AC"_s;
        QTest::newRow("millions") << 1234567.891
                                  << u"31 202F 32 33 34 202F 35 36 37 2C 38 39 A0 20AC"_s;
        QTest::newRow("rounding") << 12.345678 << u"31 32 2C 33 35 A0 20AC"_s;
        QTest::newRow("negative") << -1234.5 << u"2D 31 202F 32 33 34 2C 35 30 A0 20AC"_s;
        QTest::newRow("negative small") << -0.5 << u"2D 30 2C 35 30 A0 20AC"_s;
        QTest::newRow("negative rounding to zero") << -0.001 << u"30 2C 30 30 A0 20AC"_s;
    }

    void euroAmounts()
    {
        QFETCH(double, amount);
        QFETCH(QString, expected);
        QCOMPARE(codePoints(euros(amount)), expected);
    }

    void appTitles()
    {
        QStringList titles;
        for (VunApp app : allVunApps())
            titles.append(title(app));
        QCOMPARE(titles,
            (QStringList { u"Tavio"_s, u"Odrin"_s, u"Quennel"_s, u"Elvane"_s, u"Garno"_s,
                u"Marjolet"_s, u"Nyra"_s, u"Pombo"_s }));
    }
};

TAVIO_TEST(FamilyAnswerTest)
#include "FamilyAnswerTest.moc"
