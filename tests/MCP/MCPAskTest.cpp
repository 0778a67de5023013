#include "MCP/MCPAsk.h"
#include "MCPTestSupport.h"
#include "support/TestMain.h"

#include <QSet>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

using Queue = MCPAskQueue<int>;

QStringList ids(const QList<Queue::Item>& items)
{
    QStringList list;
    for (const auto& item : items)
        list << item.id;
    return list;
}

Queue sample()
{
    Queue queue;
    queue.add(u"a"_s, { u"c"_s, u"t"_s, u"1"_s }, 1);
    queue.add(u"b"_s, { u"c"_s, u"u"_s, u"2"_s }, 2);
    queue.add(u"d"_s, { u"c"_s, u"t"_s, u"3"_s }, 3);
    queue.add(u"e"_s, { u"other"_s, u"t"_s, u"4"_s }, 4);
    return queue;
}

} // namespace

class MCPAskTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void takeOne()
    {
        Queue queue = sample();
        const auto taken = queue.take(u"a"_s);
        QCOMPARE(ids(taken), QStringList({ u"a"_s }));
        QCOMPARE(taken.first().reply, 1);
        QCOMPARE(ids(queue.items()), QStringList({ u"b"_s, u"d"_s, u"e"_s }));
        QCOMPARE(queue.head()->id, u"b"_s);
    }

    void takeSameToolSettlesDuplicates()
    {
        Queue queue = sample();
        // Taken from the middle: its later duplicate goes too, an earlier different tool stays.
        queue.add(u"f"_s, { u"c"_s, u"t"_s, u"5"_s }, 5);
        const auto taken = queue.take(u"d"_s, true);
        QCOMPARE(ids(taken), QStringList({ u"d"_s, u"a"_s, u"f"_s }));
        QCOMPARE(ids(queue.items()), QStringList({ u"b"_s, u"e"_s }));

        Queue other = sample();
        QCOMPARE(ids(other.take(u"a"_s, true)), QStringList({ u"a"_s, u"d"_s }));
        QCOMPARE(ids(other.items()), QStringList({ u"b"_s, u"e"_s }));
    }

    void takeUnknownAndTakeAll()
    {
        Queue queue = sample();
        QVERIFY(queue.take(u"zzz"_s, true).isEmpty());
        QCOMPARE(queue.count(), 4);

        QCOMPARE(ids(queue.takeAll()), QStringList({ u"a"_s, u"b"_s, u"d"_s, u"e"_s }));
        QCOMPARE(queue.count(), 0);
        QVERIFY(!queue.head());
        QVERIFY(queue.takeAll().isEmpty());
    }

    void captionByCount_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("caption");
        QTest::newRow("0") << 0 << u"Connecteur MCP"_s;
        QTest::newRow("1") << 1 << u"Connecteur MCP"_s;
        QTest::newRow("2") << 2 << u"Connecteur MCP · 1 autre en attente"_s;
        QTest::newRow("3") << 3 << u"Connecteur MCP · 2 autres en attente"_s;
        QTest::newRow("5") << 5 << u"Connecteur MCP · 4 autres en attente"_s;
    }

    void captionByCount()
    {
        QFETCH(int, count);
        QFETCH(QString, caption);
        Queue queue;
        for (int i = 0; i < count; ++i)
            queue.add(QString::number(i), {}, i);
        QCOMPARE(queue.sourceLine(), caption);
    }

    void summary_data()
    {
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("expected");

        QTest::newRow("no arguments") << QJsonObject {} << 140 << u"sans argument"_s;
        QTest::newRow("sorted, line feed turned into a space")
            << QJsonObject { { u"titre"_s, u"deux\nlignes"_s }, { u"n"_s, 3 } } << 140
            << u"n : 3 · titre : deux lignes"_s;
        QTest::newRow("bare scalars and containers as JSON")
            << MCPTest::object("{'b': true, 'f': 2.5, 'l': ['a','b'], 'o': {'k': 1}, 'z': null}")
            << 140 << u"b : true · f : 2.5 · l : [\"a\",\"b\"] · o : {\"k\":1} · z : null"_s;
        QTest::newRow("line feed inside JSON text stays escaped")
            << MCPTest::object("{'l': ['a\\nb']}") << 140 << u"l : [\"a\\nb\"]"_s;
        QTest::newRow("code-point order")
            << QJsonObject { { u"\U0001F600"_s, 1 }, { u"\uFB01"_s, 2 }, { u"a"_s, 3 } } << 140
            << u"a : 3 · \uFB01 : 2 · \U0001F600 : 1"_s;
        QTest::newRow("cut at the limit")
            << QJsonObject { { u"texte"_s, u"abcdefghij"_s } } << 10 << u"texte : a…"_s;
        QTest::newRow("exactly the limit is not cut")
            << QJsonObject { { u"t"_s, u"abcdef"_s } } << 10 << u"t : abcdef"_s;
        QTest::newRow("cut counts graphemes") << QJsonObject {
            { u"e"_s, u"e\u0301e\u0301e\u0301e\u0301\U0001F469\u200D\U0001F4BB"_s }
        } << 7 << u"e : e\u0301e\u0301…"_s;
        QTest::newRow("limit 1") << QJsonObject { { u"a"_s, 1 } } << 1 << u"…"_s;
    }

    void summary()
    {
        QFETCH(QJsonObject, arguments);
        QFETCH(int, limit);
        QFETCH(QString, expected);
        QCOMPARE(mcpSummary(arguments, limit), expected);
    }

    void grantOrderAndIdentity()
    {
        QVERIFY((MCPGrant { u"a"_s, u"z"_s } < MCPGrant { u"b"_s, u"a"_s }));
        QVERIFY((MCPGrant { u"a"_s, u"b"_s } < MCPGrant { u"a"_s, u"c"_s }));
        // Code points, not UTF-16 units: U+FB01 comes before U+1F600.
        QVERIFY((MCPGrant { u"a"_s, u"\uFB01"_s } < MCPGrant { u"a"_s, u"\U0001F600"_s }));
        QVERIFY((MCPGrant { u"a"_s, u"ab"_s } > MCPGrant { u"a"_s, u"a"_s }));

        QList<MCPGrant> grants { { u"b"_s, u"a"_s }, { u"a"_s, u"c"_s }, { u"a"_s, u"b"_s } };
        std::sort(grants.begin(), grants.end());
        QCOMPARE(grants.first().tool, u"b"_s);
        QCOMPARE(grants.last().client, u"b"_s);

        const MCPAsk ask { u"codex"_s, u"zulk_creer_tache"_s, u"x"_s };
        QSet<MCPGrant> set { ask.grant() };
        QVERIFY(set.contains(MCPGrant { u"codex"_s, u"zulk_creer_tache"_s }));
        QVERIFY(!set.contains(MCPGrant { u"codex"_s, u"zulk_projets"_s }));
    }
};

TAVIO_TEST(MCPAskTest)
#include "MCPAskTest.moc"
