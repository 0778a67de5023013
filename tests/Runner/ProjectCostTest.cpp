/*
 * Checks how parseCosts turns the raw bytes of a reply into a list of ProjectCost. parse_data
 * supplies rows of reply and expected list, and Qt Test runs parse once for each row. The rows fix
 * two levels of tolerance: a bad field inside an object falls back to its default and the entry
 * stays, while a wrong shape in the list or around it gives an empty list.
 */
#include "Runner/ProjectCost.h"

#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(QList<ProjectCost>)

class ProjectCostTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QList<ProjectCost>>("expected");

        QTest::newRow("entries in reply order")
            << QByteArray("{\"period\":\"2026-03\",\"projects\":["
                          "{\"project_id\":\"p2\",\"name\":\"Tavio\",\"hours\":12.5,\"est_eur\":3."
                          "25,\"tokens\":{\"total\":1200000,\"in\":1}},"
                          "{\"project_id\":\"p1\",\"name\":\"Garno\",\"hours\":1,\"est_eur\":0,"
                          "\"tokens\":{\"total\":7}}]}")
            << QList<ProjectCost> { { u"p2"_s, u"Tavio"_s, 12.5, 3.25, 1200000 },
                   { u"p1"_s, u"Garno"_s, 1, 0, 7 } };
        // An entry with neither project_id nor name is kept, with both left empty, so its 2 hours
        // are not lost.
        QTest::newRow("time outside any project") << QByteArray("{\"projects\":[{\"hours\":2}]}")
                                                  << QList<ProjectCost> { { {}, {}, 2, 0, 0 } };
        // Nothing is converted: "3" does not become 3 hours, nor true 1 euro. The inner braces are
        // one default ProjectCost, so the entry itself must survive.
        QTest::newRow("wrong types give defaults") << QByteArray(
            "{\"projects\":[{\"project_id\":42,\"name\":null,\"hours\":\"3\",\"est_eur\":true,"
            "\"tokens\":12}]}") << QList<ProjectCost> { {} };
        QTest::newRow("tokens without total")
            << QByteArray("{\"projects\":[{\"name\":\"A\",\"tokens\":{}}]}")
            << QList<ProjectCost> { { {}, u"A"_s, 0, 0, 0 } };
        QTest::newRow("tokens past the integer range")
            << QByteArray("{\"projects\":[{\"name\":\"A\",\"tokens\":{\"total\":1e300}}]}")
            << QList<ProjectCost> { { {}, u"A"_s, 0, 0, 0 } };
        // 2.5 gives 0, neither cut to 2 nor rounded to 3.
        QTest::newRow("tokens with a fraction")
            << QByteArray("{\"projects\":[{\"name\":\"A\",\"tokens\":{\"total\":2.5}}]}")
            << QList<ProjectCost> { { {}, u"A"_s, 0, 0, 0 } };
        QTest::newRow("empty list") << QByteArray("{\"projects\":[]}") << QList<ProjectCost> {};
        // The stray 3 discards the valid "A" before it too.
        QTest::newRow("one element not an object")
            << QByteArray("{\"projects\":[{\"name\":\"A\"},3]}") << QList<ProjectCost> {};
        QTest::newRow("projects not an array")
            << QByteArray("{\"projects\":{\"name\":\"A\"}}") << QList<ProjectCost> {};
        QTest::newRow("an array reply")
            << QByteArray("[{\"name\":\"A\"}]") << QList<ProjectCost> {};
        QTest::newRow("not JSON") << QByteArray("<html>") << QList<ProjectCost> {};
    }
    void parse()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QList<ProjectCost>, expected);
        const QList<ProjectCost> costs = parseCosts(reply);
        // QCOMPARE returns on a mismatch, so the loop cannot index past the end of expected.
        QCOMPARE(costs.size(), expected.size());
        for (qsizetype i = 0; i < costs.size(); ++i) {
            QCOMPARE(costs[i].id, expected[i].id);
            QCOMPARE(costs[i].name, expected[i].name);
            QCOMPARE(costs[i].hours, expected[i].hours);
            QCOMPARE(costs[i].eur, expected[i].eur);
            QCOMPARE(costs[i].tokens, expected[i].tokens);
        }
    }
};

TAVIO_TEST(ProjectCostTest)
#include "ProjectCostTest.moc"
