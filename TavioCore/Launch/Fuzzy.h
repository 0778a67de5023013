#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <array>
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
    bool m_byteLetters = false; // every unit of m_letters in 1..0xfe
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
    // The folded key of a row.
    QStringView folded(qsizetype row) const;

    // The rows whose key scores, best first; equal scores keep their order.
    QList<qsizetype> rank(const QString& query) const;

    // One bit per kind of folded unit (a letter, a digit, other ASCII, the rest), so that a key
    // lacking one of the query's kinds is passed over without a look at its text.
    static quint64 maskOf(QStringView folded);
    // A 512-bit set of the adjacent unit pairs of a folded text, some pairs sharing a bit.
    static std::array<quint64, 8> pairsOf(QStringView folded);

private:
    friend class FuzzyQuery;
    // Every folded key end to end, and every character start of those that need them, so
    // that a keystroke reads through memory in order.
    struct Row {
        qsizetype start = 0; // in m_text
        qsizetype size = 0;
        qsizetype bounds = 0; // in m_bounds
        qsizetype boundCount = 0; // 0 when each unit is one character
        quint64 mask = 0;
    };
    QString m_text; // then 64 zero units, so that 64 units can be read from any place in a row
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
