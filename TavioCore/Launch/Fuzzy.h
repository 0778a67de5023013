#pragma once

#include <QList>
#include <QString>

#include <algorithm>
#include <optional>
#include <utility>

// A typed query folded and split once, to score many names against it.
class FuzzyQuery {
public:
    explicit FuzzyQuery(const QString& query);

    // Nothing when the query's characters, white space aside, do not all occur in order in the
    // text; otherwise higher is better. A blank query scores 0 against anything.
    std::optional<int> score(const QString& text) const;

private:
    QString m_letters; // folded, without white space
    QList<qsizetype> m_bounds; // character starts in m_letters and its end; empty when
                               // every UTF-16 unit is one character
    qsizetype m_count = 0; // characters in m_letters
    QString m_trimmed; // folded, spaces and tabs trimmed at the ends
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
