/*
 * Checks two readings of the same kind of reply: projectNames gives a hash from id to name,
 * projectList a sorted list of id and name pairs. Data rows feed the first, while the second gets
 * one mixed reply that covers order, a repeated id and a skipped entry together. In both, the
 * later name for an id replaces the earlier one.
 */
#include "Runner/ProjectNames.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

using Table = QHash<QString, QString>;

class ProjectNamesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void projectNames_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<Table>("expected");

        QTest::newRow("entries") << QByteArray(
            "{\"projects\": [{\"id\": \"a\", \"name\": \"Alpha\"}, {\"id\": \"b\", \"name\": "
            "\"Béta\", \"x\": 1}]}")
                                 << Table { { u"a"_s, u"Alpha"_s }, { u"b"_s, u"Béta"_s } };
        QTest::newRow("later id replaces") << QByteArray(
            "{\"projects\": [{\"id\": \"a\", \"name\": \"A1\"}, {\"id\": \"a\", \"name\": "
            "\"A2\"}]}") << Table { { u"a"_s, u"A2"_s } };
        // Id and name must both be strings, so a number, a null or a missing field drops that
        // entry alone. An empty name is still a string, so "d" stays.
        QTest::newRow("incomplete entries skipped") << QByteArray(
            "{\"projects\": [{\"id\": 1, \"name\": \"n\"}, {\"id\": \"x\"}, {\"name\": \"y\"},"
            " {\"id\": \"c\", \"name\": null}, {\"id\": \"d\", \"name\": \"\"}]}")
                                                    << Table { { u"d"_s, u""_s } };
        // Unlike an incomplete object, an element that is no object empties the whole result, "A"
        // included.
        QTest::newRow("a number among objects")
            << QByteArray("{\"projects\": [{\"id\": \"a\", \"name\": \"A\"}, 3]}") << Table();
        QTest::newRow("an array among objects")
            << QByteArray("{\"projects\": [[], {\"id\": \"a\", \"name\": \"A\"}]}") << Table();
        QTest::newRow("projects not an array")
            << QByteArray("{\"projects\": {\"id\": \"a\", \"name\": \"A\"}}") << Table();
        QTest::newRow("top-level array")
            << QByteArray("[{\"id\": \"a\", \"name\": \"A\"}]") << Table();
        QTest::newRow("not JSON") << QByteArray("{\"projects\": [") << Table();
        QTest::newRow("empty") << QByteArray() << Table();
    }

    void projectNames()
    {
        QFETCH(QByteArray, reply);
        QFETCH(Table, expected);
        // Without the leading :: the name would mean this slot, not the free function.
        QCOMPARE(::projectNames(reply), expected);
    }

    void projectList()
    {
        const QByteArray reply = "{\"projects\": [{\"id\": \"a\", \"name\": \"projet 10\"}, "
                                 "{\"id\": \"b\", \"name\": \"Projet 9\"},"
                                 " {\"id\": \"c\", \"name\": \"abc\"}, {\"id\": \"a\", \"name\": "
                                 "\"projet 11\"}, {\"id\": 4, \"name\": \"x\"}]}";
        // Case is ignored and digits compare as numbers: 9 comes before 11. Id "a" sorts under its
        // later name, "projet 11".
        const QList<QPair<QString, QString>> expected { { u"c"_s, u"abc"_s },
            { u"b"_s, u"Projet 9"_s }, { u"a"_s, u"projet 11"_s } };
        QCOMPARE(::projectList(reply), expected);
        QVERIFY(::projectList("not json").isEmpty());
    }
};

TAVIO_TEST(ProjectNamesTest)
#include "ProjectNamesTest.moc"
