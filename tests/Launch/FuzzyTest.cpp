#include "Launch/Fuzzy.h"
#include "Base/Fold.h"
#include "Base/Text.h"
#include "support/TestMain.h"

#include <QTest>

#include <cstdint>

using namespace Qt::StringLiterals;

namespace {

// The scorer as first written, reading each key character by character and then searching it
// again for the query as typed: the reference that the faster one must equal.
std::optional<int> referenceScore(const QString& name, const QString& typed)
{
    const auto characters = [](const QString& text) {
        QStringList out;
        const QList<qsizetype> bounds = Text::bounds(text);
        if (bounds.isEmpty()) {
            for (const QChar c : text)
                out.append(QString(c));
            return out;
        }
        for (qsizetype i = 0; i + 1 < bounds.size(); ++i)
            out.append(text.mid(bounds[i], bounds[i + 1] - bounds[i]));
        return out;
    };
    const auto letterOrNumber = [](const QString& character) {
        char32_t code = character[0].unicode();
        if (character[0].isHighSurrogate() && character.size() > 1 && character[1].isLowSurrogate())
            code = QChar::surrogateToUcs4(character[0], character[1]);
        return QChar::isLetterOrNumber(code);
    };
    const QString query = fold(typed);
    QString letters;
    for (const QChar c : query)
        if (!c.isSpace())
            letters.append(c);
    if (letters.isEmpty())
        return 0;
    qsizetype from = 0;
    qsizetype to = query.size();
    while (from < to && (query[from] == u' ' || query[from] == u'\t'))
        ++from;
    while (to > from && (query[to - 1] == u' ' || query[to - 1] == u'\t'))
        --to;
    const QString trimmed = query.mid(from, to - from);
    const QString text = fold(name);
    const QStringList t = characters(text);
    const QStringList q = characters(letters);
    if (t.size() < q.size())
        return std::nullopt;
    int score = 0;
    qsizetype matched = 0;
    qsizetype lastMatch = -2;
    bool run = true;
    for (qsizetype i = 0; i < t.size() && matched < q.size(); ++i) {
        if (t[i] != q[matched])
            continue;
        int points = (i == 0 || !letterOrNumber(t[i - 1])) ? 9 : 1;
        if (matched > 0 && lastMatch == i - 1)
            points += 5;
        else if (matched > 0)
            run = false;
        score += points;
        lastMatch = i;
        ++matched;
    }
    if (matched < q.size())
        return std::nullopt;
    if ((run && trimmed.size() == letters.size()) || text.contains(trimmed))
        score += 20;
    return score - int(t.size() / 10);
}

// The same pieces on every run.
struct Sequence {
    std::uint64_t seed = 0x9E3779B97F4A7C15ULL;
    qsizetype next(qsizetype bound)
    {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return qsizetype((seed >> 33) % std::uint64_t(bound));
    }
};

} // namespace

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

    // Over names of every kind (accents composed and decomposed, emoji of several code points,
    // a letter joined to the next sign, long lines, no-break spaces) and queries of every shape
    // (inner and outer blanks, repeats, emoji, 1 to 20 letters), the scores are those of the
    // reference, keys folded once or at each query. Keys are read 64 units at a time and lie end
    // to end: lines of every length up to several hundred units, and letters placed on each side
    // of those edges, show a look that stops short, reads past a key or skips a unit.
    void sameScoresAsTheReference()
    {
        const QStringList pieces { u"rapport"_s, u"Réunion"_s, u"Re\u0301union"_s, u"é"_s,
            u"e\u0301"_s, u"d’équipe"_s, u"/home/marie/"_s, u"a"_s, u"b"_s, u"ab"_s, u"ba"_s,
            u"aab"_s, u" "_s, u"  "_s, u"\u00a0"_s, u"-"_s, u"_"_s, u"."_s, u"2025"_s, u"x1"_s,
            u"👨‍👩‍👧"_s, u"🇫🇷"_s, u"👍🏽"_s, u"❤️"_s, u"€"_s, u"™"_s,
            u"a\u200d"_s, u"b\u200d"_s, u"ŒUVRE"_s, u"ß"_s, u"Ωmega"_s, u"document"_s,
            u"Notes du jour"_s, u"ntd"_s, u"\t"_s, u"þorn"_s, u"\u202f"_s, u"ÿ"_s };
        const QStringList queries { u"a"_s, u"ab"_s, u"ba"_s, u"aab"_s, u"a b"_s, u" ab\t"_s,
            u"ab \t"_s, u"n d"_s, u"ntd"_s, u"rapport"_s, u"reunion"_s, u"réunion"_s, u"e"_s,
            u"d’e"_s, u"-"_s, u"2025"_s, u"1"_s, u"👨‍👩‍👧"_s, u"👍"_s, u"🇫🇷 a"_s, u"€"_s,
            u"™ 2"_s, u"a\u00a0b"_s, u"\u00a0a"_s, u"document"_s, u"marie/rapport"_s, u"œuvre"_s,
            u"ss"_s, u"ω"_s, u"a\nb"_s, u"xb"_s, u"ab\u200d"_s, u"bb"_s, u"notes du"_s, u"  "_s,
            u"ntd"_s, u"t"_s, u"xa"_s, u"ax"_s, u"xab"_s, u"xyx"_s, u"budget"_s, u"dcmntlrb"_s,
            u"abcdefghijklmnopqrst"_s, u"rapport budget"_s, u"le rapport de"_s, u"r b d"_s,
            u"l’équipe, le"_s, u"épé"_s, u"þ"_s, u"þo"_s, u"a\u202fb"_s, u"y"_s };
        Sequence s;
        QStringList names { QString(), u"ab\u200d xb"_s, u"a\u200db ab"_s };
        for (int i = 0; i < 600; ++i) {
            QString name;
            for (qsizetype n = 1 + s.next(i % 10 == 0 ? 60 : 8); n > 0; --n)
                name += pieces[s.next(pieces.size())];
            names.append(name);
        }
        const QStringList words { u"le"_s, u"rapport"_s, u"de"_s, u"Réunion"_s, u"l’équipe"_s,
            u"budget"_s, u"document"_s, u"abcdefghijklmnopqrst"_s, u"x"_s, u"2025"_s, u"a"_s,
            u"b"_s, u"e\u0301pe\u0301e"_s, u"👍🏽"_s, u"xyx"_s };
        for (int i = 0; i < 300; ++i) {
            QString line = words[s.next(words.size())];
            const qsizetype length = 20 + s.next(i % 6 == 0 ? 700 : 200);
            while (line.size() < length)
                line += (s.next(8) == 0 ? u", "_s : u" "_s) + words[s.next(words.size())];
            names.append(line);
        }
        for (const qsizetype edge : { 63, 64, 65, 127, 128, 129, 191, 192 }) {
            for (qsizetype before = edge - 2; before <= edge; ++before) {
                names.append(u"x"_s.repeated(before) + u"ab"_s);
                names.append(u"x"_s.repeated(before) + u"a"_s + u"y"_s.repeated(edge) + u"b"_s);
                names.append(u"ab"_s + u"z"_s.repeated(before)); // the next key starts with a
                names.append(u"a"_s + u"y"_s.repeated(before) + u"x"_s);
            }
        }
        names
            += QStringList { u"a b"_s, u"a bx"_s, u"n du jour"_s }; // the query whole at the start
        const FuzzyKeys keys(names);
        for (const QString& query : queries) {
            const FuzzyQuery prepared(query);
            for (qsizetype i = 0; i < names.size(); ++i) {
                const std::optional<int> expected = referenceScore(names[i], query);
                if (prepared.score(names[i]) != expected || prepared.score(keys, i) != expected)
                    QFAIL(qPrintable(u"«%1» in «%2»: %3 and %4, not %5"_s.arg(query, names[i],
                        QString::number(prepared.score(names[i]).value_or(-1000)),
                        QString::number(prepared.score(keys, i).value_or(-1000)),
                        QString::number(expected.value_or(-1000)))));
            }
        }
    }

    // A long list is scored in blocks, some by other threads: it ranks as the list scored in
    // order, equal scores in input order across the blocks' edges.
    void rankInBlocks()
    {
        const QStringList pieces { u"Notes"_s, u" du "_s, u"jour"_s, u"d’équipe"_s, u"a"_s, u"b"_s,
            u"-"_s, u"Re\u0301union"_s, u"€"_s, u"rapport "_s };
        Sequence s;
        QStringList names;
        for (int i = 0; i < 9000; ++i) {
            QString name;
            for (qsizetype n = 1 + s.next(i % 50 == 0 ? 40 : 6); n > 0; --n)
                name += pieces[s.next(pieces.size())];
            names.append(name);
        }
        const FuzzyKeys keys(names);
        const auto key = [](const QString& name) { return name; };
        for (const QString& query : { u"n"_s, u"ntd"_s, u"rapport"_s, u"€"_s, u"e"_s, u"zz"_s })
            QCOMPARE(fuzzyRank(names, keys, query), fuzzyRank(names, query, key));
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
