#include "Hub/Interventions.h"
#include "Base/Text.h"
#include "Base/Uuid.h"
#include "Hub/Idempotency.h"
#include "Hub/MailLine.h"
#include "RecordsJson.h"
#include "support/TestMain.h"

#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

using Query = QMap<QString, QString>;
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

QDateTime paris(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute), QTimeZone("Europe/Paris"));
}

QJsonObject bodyOf(const OrbelineWrite& write)
{
    return QJsonDocument::fromJson(write.body).object();
}

} // namespace

class InterventionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void query_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<std::optional<qint64>>("company");
        QTest::addColumn<Query>("expected");

        QTest::newRow("blank, no company")
            << u" \n "_s << std::optional<qint64>() << Query { { u"page[limit]"_s, u"20"_s } };
        QTest::newRow("text trimmed")
            << u"\tfuite \n"_s << std::optional<qint64>()
            << Query { { u"page[limit]"_s, u"20"_s }, { u"filter[search]"_s, u"fuite"_s } };
        QTest::newRow("company") << QString() << std::optional<qint64>(-42)
                                 << Query { { u"page[limit]"_s, u"20"_s },
                                        { u"filter[company_id]"_s, u"-42"_s } };
    }

    void query()
    {
        QFETCH(QString, search);
        QFETCH(std::optional<qint64>, company);
        QFETCH(Query, expected);
        QCOMPARE(Interventions::query(search, company), expected);
    }

    void createTitle_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");

        QTest::newRow("white space only") << u" \n\t\u2028"_s << u"Intervention"_s << QString();
        QTest::newRow("leading blank lines")
            << u"\n\n  Fuite évier\r\nJoint à changer\n"_s << u"Fuite évier"_s
            << u"Fuite évier\r\nJoint à changer"_s;
        QTest::newRow("first line not trimmed again")
            << u"Titre  \nsuite"_s << u"Titre  "_s << u"Titre  \nsuite"_s;
        const QList<QPair<const char*, QString>> breaks { { "LF", u"\n"_s }, { "CR", u"\r"_s },
            { "CR LF", u"\r\n"_s }, { "vertical tab", u"\v"_s }, { "form feed", u"\f"_s },
            { "next line", u"\u0085"_s }, { "line separator", u"\u2028"_s },
            { "paragraph separator", u"\u2029"_s } };
        for (const auto& [name, separator] : breaks)
            QTest::newRow(name) << u"Panne"_s + separator + u"détail"_s << u"Panne"_s
                                << u"Panne"_s + separator + u"détail"_s;
    }

    void createTitle()
    {
        QFETCH(QString, from);
        QFETCH(QString, title);
        QFETCH(QString, description);
        const QJsonObject body = bodyOf(Interventions::create(from, std::nullopt, std::nullopt));
        QCOMPARE(body.value(u"title"_s).toString(), title);
        QCOMPARE(body.value(u"description"_s).toString(), description);
    }

    void createCutsTheTitleBetweenCharacters()
    {
        // "é" as e and a combining accent: 250 characters, 500 UTF-16 units.
        QString line;
        for (int i = 0; i < 250; ++i)
            line += u"e\u0301"_s;
        const QString from = line + u"\nsuite"_s;
        const QJsonObject body = bodyOf(Interventions::create(from, std::nullopt, std::nullopt));
        const QString title = body.value(u"title"_s).toString();
        QCOMPARE(Text::length(title), 200);
        QCOMPARE(title, line.left(400));
        QCOMPARE(body.value(u"description"_s).toString(), from);
    }

    void createBodyAndKey()
    {
        const QUuid action = *Uuid::parse(u"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"_s);
        const OrbelineWrite write = Interventions::create(u" Fuite/évier "_s, 12, action);
        QCOMPARE(write.method, u"POST"_s);
        QCOMPARE(write.path, u"v1/work"_s + u"/interventions"_s);
        QCOMPARE(Interventions::path(), write.path);
        QCOMPARE(write.body,
            u"{\"company_id\":12,\"description\":\"Fuite\\/évier\",\"source\":\"tavio-iphone\","
            "\"title\":\"Fuite\\/évier\"}"_s.toUtf8());
        QCOMPARE(write.key,
            Idempotency::key(action, u"POST"_s, u"v1/work"_s + u"/interventions"_s, write.body));
        QVERIFY(write == Interventions::create(u" Fuite/évier "_s, 12, action));
        QVERIFY(
            Interventions::create(u" Fuite/évier "_s, 12, QUuid::createUuid()).key != write.key);
        QVERIFY(Interventions::create(u" Fuite/évier "_s, 13, action).key != write.key);

        const OrbelineWrite alone = Interventions::create(u"Fuite"_s, std::nullopt, std::nullopt);
        QVERIFY(!bodyOf(alone).contains(u"company_id"_s));
        QCOMPARE(alone.key, Interventions::create(u"Fuite"_s, std::nullopt, std::nullopt).key);
    }

    void parseList()
    {
        const auto list = Interventions::parse(recordFixture(u"interventions.json"_s));
        QVERIFY(list);
        QCOMPARE(list->size(), 4);

        const Intervention& first = list->at(0);
        QCOMPARE(first.id, u"7"_s);
        QCOMPARE(first.title, u"Panne chaudière"_s);
        QCOMPARE(first.company, std::optional(u"Durand"_s));
        QCOMPARE(first.date, std::optional(paris(2, 10)));
        QCOMPARE(first.url, std::optional(QUrl(u"https://hub.example/interventions/7"_s)));
        QCOMPARE(first.link(), u"https://hub.example/interventions/7"_s);

        // A numeric id, the name as title, an http link refused (the "link" is not tried
        // once "url" has text), the creation date.
        const Intervention& second = list->at(1);
        QCOMPARE(second.id, u"9"_s);
        QCOMPARE(second.title, u"Visite"_s);
        QCOMPARE(second.url, std::nullopt);
        QCOMPARE(second.link(), u"Intervention n° 9 — Visite"_s);
        QCOMPARE(
            second.date, std::optional(QDate(2026, 3, 1).startOfDay(QTimeZone("Europe/Paris"))));

        const Intervention& third = list->at(2);
        QCOMPARE(third.id, u"10"_s);
        QCOMPARE(third.url, std::nullopt);
        QCOMPARE(third.company, std::optional(u"Brun"_s));
        QCOMPARE(third.date, std::nullopt); // an unreadable "date" stops the search

        // A null "date" stops the search too.
        QCOMPARE(list->at(3).id, u"12"_s);
        QCOMPARE(list->at(3).date, std::nullopt);
    }

    void parseShapes()
    {
        const auto one = Interventions::parse(
            js("{'data': {'id': 42, 'attributes': {'title': 'Fuite', 'url': 'http://hub/x'}}}"));
        QVERIFY(one);
        QCOMPARE(one->size(), 1);
        QCOMPARE(one->first().link(), u"Intervention n° 42 — Fuite"_s);

        const auto empty = Interventions::parse(js("{'data': []}"));
        QVERIFY(empty);
        QVERIFY(empty->isEmpty());
        QVERIFY(!Interventions::parse("not json"));
        QVERIFY(!Interventions::parse(js("[{'id': 1, 'title': 'x'}]")));
        const auto untitled = Interventions::parse(js("{'id': 1}"));
        QVERIFY(untitled);
        QVERIFY(untitled->isEmpty());
    }

    void mailLines()
    {
        const QList<MailLine> lines = MailLine::parse(
            js("{'data': {'attributes': {'activity': {'items': ["
               "{'subject': ' Devis ', 'company_name': 'Brun', 'mission_title': 'Site',"
               " 'date': '2026-03-02 09:15:00', 'type': 'sent'},"
               "{'type': 'Sent', 'date': 'hier'},"
               "{'subject': '  ', 'type': 'received'},"
               "{}]}}}}"));
        const QList<MailLine> expected {
            { 0, u"Devis"_s, u"Brun"_s, u"Site"_s, paris(2, 9, 15), true },
            { 1, u"(sans objet)"_s, std::nullopt, std::nullopt, std::nullopt, false },
            { 2, u"(sans objet)"_s, std::nullopt, std::nullopt, std::nullopt, false },
            { 3, u"(sans objet)"_s, std::nullopt, std::nullopt, std::nullopt, false },
        };
        QCOMPARE(lines.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i)
            QVERIFY2(lines[i] == expected[i], qPrintable(QString::number(i)));
    }

    void mailLineRoots_data()
    {
        QTest::addColumn<QByteArray>("home");
        QTest::addColumn<int>("count");

        QTest::newRow("bare digest") << js("{'activity': {'items': [{}, {}]}}") << 2;
        QTest::newRow("data without attributes")
            << js("{'data': {'activity': {'items': [{}]}}}") << 1;
        QTest::newRow("data array: the top level")
            << js("{'data': [], 'activity': {'items': [{}]}}") << 1;
        QTest::newRow("one item not an object") << js("{'activity': {'items': [{}, 3]}}") << 0;
        QTest::newRow("items not a list") << js("{'activity': {'items': {}}}") << 0;
        QTest::newRow("no activity") << js("{'data': {'attributes': {}}}") << 0;
        QTest::newRow("not JSON") << QByteArray("{") << 0;
        QTest::newRow("top-level array") << js("[{'activity': {'items': [{}]}}]") << 0;
    }

    void mailLineRoots()
    {
        QFETCH(QByteArray, home);
        QFETCH(int, count);
        QCOMPARE(MailLine::parse(home).size(), count);
    }
};

TAVIO_TEST(InterventionsTest)
#include "InterventionsTest.moc"
