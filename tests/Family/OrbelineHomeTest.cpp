/*
 * Checks how a hub's JSON digest becomes lists of tasks, events and tickets with a ticket total,
 * and how its date texts are read. Whole bodies go through parseHome() and single values through
 * orbelineDate(), both with the zone passed in. Input that cannot be read gives empty lists or
 * absent values, and a bad section does not raise an error.
 */
#include "Family/OrbelineHome.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Lets the bodies be written with single quotes. Every one is turned, so an apostrophe inside a
// text would break the JSON.
QByteArray json(const char* text)
{
    return QByteArray(text).replace('\'', '"');
}

// A named zone, unlike a fixed offset, needs the zone database. In May, the month used here, it
// stands at +02:00.
QTimeZone paris()
{
    return QTimeZone("Europe/Paris");
}

// With no hour it gives local midnight, the value expected for a date without a time.
QDateTime inParis(int day, int h = 0, int m = 0)
{
    return QDateTime(QDate(2024, 5, day), QTime(h, m), paris());
}

} // namespace

class OrbelineHomeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsTheDigest()
    {
        const OrbelineHome home
            = parseHome(TestFiles::contents(QStringLiteral(FAMILY_FIXTURES "/home.json")), paris());

        QList<qint64> ids;
        for (const OrbelineTask& task : home.tasks)
            ids.append(task.id);
        // Order is kept, and ids may be negative or reach the largest qint64. The extra
        // parentheses keep the macro from splitting the braces at their commas.
        QCOMPARE(ids, (QList<qint64> { 12, 15, 16, -17, std::numeric_limits<qint64>::max() }));
        QVERIFY(home.tasks.at(0) == (OrbelineTask { 12, u"Devis"_s }));
        QVERIFY(home.tasks.at(1) == (OrbelineTask { 15, u"Jour seul"_s, u"Site"_s, inParis(3) }));
        // A time on the due day still gives the start of that day; an empty mission is none.
        QVERIFY(
            home.tasks.at(2) == (OrbelineTask { 16, u"Avec heure"_s, std::nullopt, inParis(3) }));
        QVERIFY(!home.tasks.at(3).due);
        QVERIFY(!home.tasks.at(4).due); // a number is not a date

        // An event without a title stays in the list with an absent title.
        QCOMPARE(home.events.size(), 3);
        QVERIFY(home.events.at(0) == (DayEvent { u"Réunion"_s, inParis(3, 9) }));
        QVERIFY(home.events.at(1) == (DayEvent { std::nullopt, inParis(3), inParis(5), true }));
        // A zone suffix is not one of the hub's forms; "yes" is not a boolean.
        QVERIFY(home.events.at(2) == (DayEvent { std::nullopt, inParis(3, 14) }));

        QCOMPARE(home.tickets.size(), 3);
        // The id is 2^53 + 1. Read through a double it would become 9007199254740992, so it has to
        // be taken as an integer.
        QCOMPARE(home.tickets.at(2).id, qint64(9007199254740993)); // past 2^53, exact
        QVERIFY(home.tickets.at(0) == (OrbelineTicket { 7, std::nullopt, u"Sans objet"_s }));
        QVERIFY(home.tickets.at(1)
            == (OrbelineTicket { 8, u"T-8"_s, u"Panne"_s, u"urgent"_s, u"Acme"_s }));
        // The total can exceed the number of tickets listed: 25 against 3 here.
        QCOMPARE(home.ticketTotal, qint64(25));
    }

    // The sections may sit at the root or under "data". Each row gives the sizes of two lists and
    // the total they must lead to.
    void sectionsAndTotals_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("tasks");
        QTest::addColumn<int>("tickets");
        QTest::addColumn<qint64>("total"); // -1: absent

        QTest::newRow("not json") << QByteArray("{") << 0 << 0 << qint64(-1);
        QTest::newRow("top-level array")
            << json("[{'tasks': {'items': []}}]") << 0 << 0 << qint64(-1);
        QTest::newRow("bare object")
            << json("{'tasks': {'items': [{'id': 1, 'title': 'A'}]}}") << 1 << 0 << qint64(-1);
        // An empty ticket list gives a total of 0, which differs from the absent total of a body
        // without tickets.
        QTest::newRow("data without attributes") << json(
            "{'data': {'tasks': {'items': [{'id': 1, 'title': 'A'}]}, 'tickets': {'items': []}}}")
                                                 << 1 << 0 << qint64(0);
        QTest::newRow("tasks as bare array")
            << json("{'tasks': [{'id': 1, 'title': 'A'}]}") << 0 << 0 << qint64(-1);
        // One entry that is not an object empties the whole list; the good entry before it is not
        // kept.
        QTest::newRow("one item not an object")
            << json("{'tasks': {'items': [{'id': 1, 'title': 'A'}, 3]}}") << 0 << 0 << qint64(-1);
        // With no total, or one that is not a number as in the next row, the tickets read are
        // counted instead.
        QTest::newRow("total counted")
            << json("{'tickets': {'items': [{'id': 7}]}}") << 0 << 1 << qint64(1);
        QTest::newRow("total unreadable")
            << json("{'tickets': {'total': '2 5', 'items': [{'id': 7}]}}") << 0 << 1 << qint64(1);
        // The stated total stands even when there are no items to count.
        QTest::newRow("total without items")
            << json("{'tickets': {'total': 4}}") << 0 << 0 << qint64(4);
        // A section that is not an object yields no total at all, although the array holds an
        // entry that could be counted.
        QTest::newRow("tickets as array")
            << json("{'tickets': [{'id': 7}]}") << 0 << 0 << qint64(-1);
    }

    void sectionsAndTotals()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, tasks);
        QFETCH(int, tickets);
        QFETCH(qint64, total);
        const OrbelineHome home = parseHome(body, paris());
        QCOMPARE(home.tasks.size(), tasks);
        QCOMPARE(home.tickets.size(), tickets);
        // The -1 of the rows becomes nullopt here, as a qint64 column cannot hold an absent value.
        QCOMPARE(home.ticketTotal, total < 0 ? std::nullopt : std::optional(total));
    }

    // Three forms are read: date and time joined by a space or by T, and a date alone. Anything
    // looser is refused, not repaired.
    void hubDates_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QDateTime>("expected"); // invalid: no date

        QTest::newRow("space") << QJsonValue(u"2024-05-03 17:30:00"_s) << inParis(3, 17, 30);
        QTest::newRow("T") << QJsonValue(u"2024-05-03T17:30:00"_s) << inParis(3, 17, 30);
        QTest::newRow("day") << QJsonValue(u"2024-05-03"_s) << inParis(3);
        QTest::newRow("zeros") << QJsonValue(u"0000-00-00"_s) << QDateTime();
        QTest::newRow("empty") << QJsonValue(u""_s) << QDateTime();
        QTest::newRow("number") << QJsonValue(20240503) << QDateTime();
        QTest::newRow("null") << QJsonValue() << QDateTime();
        QTest::newRow("leading space") << QJsonValue(u" 2024-05-03"_s) << QDateTime();
        QTest::newRow("fraction") << QJsonValue(u"2024-05-03T17:30:00.5"_s) << QDateTime();
        QTest::newRow("no seconds") << QJsonValue(u"2024-05-03 17:30"_s) << QDateTime();
        QTest::newRow("bad month") << QJsonValue(u"2024-13-03"_s) << QDateTime();
        // ISO 8601 lets 24:00:00 mean the end of a day, but here it is no date.
        QTest::newRow("bad hour") << QJsonValue(u"2024-05-03 24:00:00"_s) << QDateTime();
    }

    // An invalid expected QDateTime stands for "no value". For the zone check, 17:30 in Paris in
    // May is 15:30 UTC, so going from 17:30 UTC to it takes -7200 seconds.
    void hubDates()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QDateTime, expected);
        const auto date = orbelineDate(value, paris());
        QCOMPARE(date.has_value(), expected.isValid());
        if (date)
            QCOMPARE(*date, expected);
        // The zone given, not the machine's.
        if (date)
            QCOMPARE(orbelineDate(value, QTimeZone::utc())->secsTo(*date), -7200);
    }
};

TAVIO_TEST(OrbelineHomeTest)
#include "OrbelineHomeTest.moc"
