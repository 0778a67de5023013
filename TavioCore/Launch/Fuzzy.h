#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <utility>

class FuzzyKeys;

// A typed query folded and split once, to score many names against it.
class FuzzyQuery {
public:
    explicit FuzzyQuery(const QString& query);

    // Nothing when the query's characters, white space aside, do not all occur in order in the
    // text; otherwise higher is better. A blank query scores 0 against anything.
    std::optional<int> score(const QString& text) const;
    // The score of the key at that place, folded beforehand.
    std::optional<int> score(const FuzzyKeys& keys, qsizetype index) const;

private:
    struct Folded;
    std::optional<int> score(const Folded& text) const;

    QString m_letters; // folded, without white space
    QList<qsizetype> m_bounds; // character starts in m_letters and its end; empty when
                               // every UTF-16 unit is one character
    qsizetype m_count = 0; // characters in m_letters
    QString m_trimmed; // folded, spaces and tabs trimmed at the ends
    quint64 m_mask = 0; // the folded units a key must hold (FuzzyKeys::maskOf)
    // The adjacent unit pairs of m_trimmed (FuzzyKeys::pairsOf): a key that lacks one cannot
    // hold it whole.
    std::array<quint64, 8> m_pairs {};
    // m_letters and m_trimmed as bytes where every unit is a byte a key's bytes tell apart;
    // empty otherwise.
    QByteArray m_letterBytes;
    QByteArray m_trimmedBytes;
};

// The keys of a list of candidates, folded and measured once when the list is built, so that
// each keystroke only compares. Row i is the key of the list's item i.
class FuzzyKeys {
public:
    FuzzyKeys() = default;
    explicit FuzzyKeys(const QStringList& keys);
    template<typename T, typename Key> static FuzzyKeys of(const QList<T>& items, Key key)
    {
        FuzzyKeys keys;
        keys.m_rows.reserve(items.size());
        keys.m_pairs.reserve(items.size());
        for (const T& item : items)
            keys.add(key(item));
        return keys;
    }

    void add(const QString& key);
    qsizetype size() const { return m_rows.size(); }

    // The rows whose key scores, best first; equal scores keep their order.
    QList<qsizetype> rank(const QString& query) const;

    // One bit per kind of folded unit (a letter, a digit, other ASCII, the rest), so that a key
    // lacking one of the query's kinds is passed over without a look at its text.
    static quint64 maskOf(QStringView folded);
    // A 512-bit set of the adjacent unit pairs of a folded text, some pairs sharing a bit.
    static std::array<quint64, 8> pairsOf(QStringView folded);

private:
    friend class FuzzyQuery;
    // Every folded key end to end, so that a keystroke reads through memory in order. A key of
    // one unit per character is kept a byte per unit, its units above the bytes beside; another
    // one is kept as it is, with its character starts.
    struct Row {
        qsizetype start = 0; // in m_bytes or in m_text
        quint32 size = 0;
        quint32 extra = 0; // its first in m_wide or in m_bounds
        quint32 extraCount = 0; // how many
        bool bytes = false;
        quint64 mask = 0;
    };
    struct Wide {
        quint32 at; // in the key
        char16_t unit;
    };
    // The key of a row as folded.
    void unfold(qsizetype row, QString& into) const;
    // What scoring some rows found: how many scored, and their lowest and highest score.
    struct Tally {
        qsizetype kept = 0;
        int lowest = std::numeric_limits<int>::max();
        int highest = std::numeric_limits<int>::min();
    };
    // Scores rows [from, to) into scores[from, to), those that do not score as the lowest int.
    Tally scoreRows(const FuzzyQuery& query, qsizetype from, qsizetype to, int* scores) const;
    struct Blocks;

    QByteArray m_bytes; // then zero bytes, so that a window can be read from any place in a key
    QList<Wide> m_wide;
    QString m_text;
    QList<qsizetype> m_bounds; // relative to the row's start
    QList<Row> m_rows;
    QList<std::array<quint64, 8>> m_pairs; // per row
};

// The score of a name (first) against a typed query (second).
std::optional<int> fuzzyScore(const QString& text, const QString& query);

// The items whose key scores against the query, best first; equal scores keep their order.
template<typename T, typename Key>
QList<T> fuzzyRank(const QList<T>& items, const QString& query, Key key)
{
    const FuzzyQuery prepared(query);
    QList<std::pair<int, qsizetype>> kept;
    kept.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        if (const std::optional<int> score = prepared.score(key(items[i])))
            kept.append({ *score, i });
    std::stable_sort(
        kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<T> ranked;
    ranked.reserve(kept.size());
    for (const auto& entry : std::as_const(kept))
        ranked.append(items[entry.second]);
    return ranked;
}

// The same ranking over keys folded when the items were gathered (FuzzyKeys::of(items, key)):
// what a launcher does on every keystroke.
template<typename T>
QList<T> fuzzyRank(const QList<T>& items, const FuzzyKeys& keys, const QString& query)
{
    QList<T> ranked;
    const QList<qsizetype> rows = keys.rank(query);
    ranked.reserve(rows.size());
    for (const qsizetype row : rows)
        ranked.append(items[row]);
    return ranked;
}
