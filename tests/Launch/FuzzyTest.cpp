#include "Launch/Fuzzy.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

class FuzzyTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void score_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("score"); // -1000: no match

        QTest::newRow("prefix run") << u"Ranger"_s << u"ran"_s << 41;
        QTest::newRow("word starts") << u"Notes de réunion"_s << u"nr"_s << 17;
        QTest::newRow("scattered") << u"Notes du jour"_s << u"ntd"_s << 18;
        QTest::newRow("accents folded") << u"Écran"_s << u"ecran"_s << 53;
        QTest::newRow("no match") << u"Safari"_s << u"xyz"_s << -1000;
        QTest::newRow("blank query, empty text") << QString() << u"  \t"_s << 0;
        QTest::newRow("empty query") << u"Safari"_s << QString() << 0;
        QTest::newRow("inner space ignored for matching") << u"Notes du jour"_s << u"n d"_s << 17;
        QTest::newRow("inner space earns the substring bonus")
            << u"Mon d"_s << u"n d"_s << 1 + 9 + 20;
        QTest::newRow("query line break only removed") << u"Notes du jour"_s << u"n\nd"_s << 17;
        QTest::newRow("outer spaces trimmed for the bonus") << u"Ranger"_s << u" ran\t"_s << 41;
        QTest::newRow("greedy first position")
            << u"aab"_s << u"ab"_s << 9 + 1 + 20; // a at 0, b after the second a: no run
        QTest::newRow("30 characters lose 3")
            << u"abcdefghijklmnopqrstuvwxyz1234"_s << u"a"_s << 9 + 20 - 3;
        QTest::newRow("9 characters lose none") << u"abcdefghi"_s << u"a"_s << 29;
        QTest::newRow("long weak match goes negative")
            << u"x y z "_s.repeated(30) << u"xyzxyz"_s << 6 * 9 - 18;
        QTest::newRow("run across a word end") << u"x y zx"_s << u"zx"_s << 9 + 1 + 5 + 20;
        QTest::newRow("after a digit is inside a word") << u"a1b"_s << u"b"_s << 1 + 20;
        QTest::newRow("after a hyphen starts a word") << u"pré-vue"_s << u"v"_s << 9 + 20;
        QTest::newRow("emoji counts as one character")
            << u"👨‍👩‍👧 famille"_s << u"f"_s << 9 + 20;
        QTest::newRow("empty text") << QString() << u"a"_s << -1000;
    }

    void score()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(int, score);
        const std::optional<int> got = fuzzyScore(text, query);
        QCOMPARE(got.value_or(-1000), score);
    }

    void rank()
    {
        const QStringList names { u"Safari"_s, u"Notes du jour"_s, u"Nd"_s, u"Finder"_s, u"Ndx"_s,
            QString(), u"Notes de réunion"_s };
        const auto key = [](const QString& s) { return s; };

        // "Nd" and "Ndx" tie at 9+6+20; the two "Notes" tie at 17: input order decides.
        QCOMPARE(fuzzyRank(names, u"nd"_s, key),
            (QStringList {
                u"Nd"_s, u"Ndx"_s, u"Finder"_s, u"Notes du jour"_s, u"Notes de réunion"_s }));
        QCOMPARE(fuzzyRank(names, u" "_s, key), names);
        QCOMPARE(fuzzyRank(QStringList {}, u"a"_s, key), QStringList {});
    }

    // Keys folded once rank exactly as keys folded at each query, whatever they hold and
    // however far apart the scores are.
    void rankOverFoldedKeys()
    {
        const QStringList names { u"Safari"_s, u"Notes du jour"_s, u"Nd"_s, QString(),
            u"Facture 12 €"_s, u"Marque™ déposée"_s, u"👨‍👩‍👧 famille"_s,
            u"Cafe\u0301 noir"_s, u"NOTES DE RÉUNION"_s, u"x y z "_s.repeated(9000),
            u"n"_s + u"-"_s.repeated(45'000), u"€uro"_s, u"Ndx"_s };
        const FuzzyKeys keys(names);
        QCOMPARE(keys.size(), names.size());
        const auto key = [](const QString& name) { return name; };
        QCOMPARE(FuzzyKeys::of(names, key).rank(u"nd"_s), keys.rank(u"nd"_s));
        for (const QString& query :
            { u"nd"_s, u"n"_s, u" "_s, u"€"_s, u"™ d"_s, u"famille"_s, u"👨‍👩‍👧"_s,
                u"cafe"_s, u"café n"_s, u"xyz"_s, u"notes de"_s, u"q"_s }) {
            QCOMPARE(fuzzyRank(names, keys, query), fuzzyRank(names, query, key));
            for (qsizetype i = 0; i < names.size(); ++i)
                QCOMPARE(FuzzyQuery(query).score(keys, i), fuzzyScore(names[i], query));
        }
    }

    void rankKeepsItems()
    {
        struct App {
            QString name;
            int id;
        };
        const QList<App> apps { { u"Terminal"_s, 1 }, { u"Texte"_s, 2 }, { u"Calculette"_s, 3 } };
        const QList<App> ranked = fuzzyRank(apps, u"te"_s, [](const App& a) { return a.name; });
        // Terminal and Texte tie at 35 and keep their order; Calculette has 21.
        QCOMPARE(ranked.size(), 3);
        QCOMPARE(ranked[0].id, 1);
        QCOMPARE(ranked[1].id, 2);
        QCOMPARE(ranked[2].id, 3);
    }
};

TAVIO_TEST(FuzzyTest)
#include "FuzzyTest.moc"
