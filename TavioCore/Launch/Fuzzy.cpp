#include "Launch/Fuzzy.h"

#include "Base/Fold.h"

#include <QTextBoundaryFinder>

namespace {

// Below U+0300 and among the general punctuation (’ … U+202F) no code unit joins its
// neighbours into one character, except CR before LF and the zero-width joiners.
bool oneUnitPerCharacter(QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x0300 ? u == u'\r' : (u < 0x2010 || u > 0x206F))
            return false;
    }
    return true;
}

// Starts of the grapheme clusters, then the text's end; empty for one unit per character.
QList<qsizetype> characterBounds(const QString& text)
{
    if (oneUnitPerCharacter(text))
        return {};
    QList<qsizetype> bounds { 0 };
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() != -1)
        bounds.append(finder.position());
    if (bounds.size() == 1 || bounds.last() != text.size())
        bounds.append(text.size());
    return bounds;
}

struct Characters {
    QStringView text;
    QList<qsizetype> bounds;

    qsizetype count() const { return bounds.isEmpty() ? text.size() : bounds.size() - 1; }
    QStringView at(qsizetype i) const
    {
        if (bounds.isEmpty())
            return text.sliced(i, 1);
        return text.sliced(bounds[i], bounds[i + 1] - bounds[i]);
    }
};

bool isLetterOrNumber(QStringView character)
{
    if (character.isEmpty())
        return false;
    char32_t code = character[0].unicode();
    if (character[0].isHighSurrogate() && character.size() > 1 && character[1].isLowSurrogate())
        code = QChar::surrogateToUcs4(character[0], character[1]);
    return QChar::isLetterOrNumber(code);
}

QString trimSpacesAndTabs(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && (text[from] == u' ' || text[from] == u'\t'))
        ++from;
    while (to > from && (text[to - 1] == u' ' || text[to - 1] == u'\t'))
        --to;
    return text.sliced(from, to - from);
}

} // namespace

FuzzyQuery::FuzzyQuery(const QString& query)
{
    const QString folded = fold(query);
    m_letters.reserve(folded.size());
    for (const QChar c : folded)
        if (!c.isSpace())
            m_letters.append(c);
    m_bounds = characterBounds(m_letters);
    m_count = m_bounds.isEmpty() ? m_letters.size() : m_bounds.size() - 1;
    m_trimmed = trimSpacesAndTabs(folded);
}

std::optional<int> FuzzyQuery::score(const QString& text) const
{
    if (m_count == 0)
        return 0;
    const QString folded = fold(text);
    const Characters t { folded, characterBounds(folded) };
    const Characters q { m_letters, m_bounds };
    const qsizetype length = t.count();

    int score = 0;
    if (t.bounds.isEmpty() && q.bounds.isEmpty()) {
        // One unit per character on both sides: compare units, the common case on every key.
        const QChar* units = folded.constData();
        const QChar* wanted = m_letters.constData();
        qsizetype matched = 0;
        qsizetype lastMatch = -2;
        for (qsizetype i = 0; i < length && matched < m_count; ++i) {
            if (units[i] != wanted[matched])
                continue;
            int points = (i == 0 || !units[i - 1].isLetterOrNumber()) ? 9 : 1;
            if (matched > 0 && lastMatch == i - 1)
                points += 5;
            score += points;
            lastMatch = i;
            ++matched;
        }
        if (matched < m_count)
            return std::nullopt;
        if (folded.contains(m_trimmed))
            score += 20;
        return score - int(length / 10);
    }

    qsizetype matched = 0;
    qsizetype lastMatch = -2;
    for (qsizetype i = 0; i < length && matched < m_count; ++i) {
        const QStringView character = t.at(i);
        if (character != q.at(matched))
            continue;
        int points = (i == 0 || !isLetterOrNumber(t.at(i - 1))) ? 9 : 1;
        if (matched > 0 && lastMatch == i - 1)
            points += 5;
        score += points;
        lastMatch = i;
        ++matched;
    }
    if (matched < m_count)
        return std::nullopt;
    if (folded.contains(m_trimmed))
        score += 20;
    return score - int(length / 10);
}

std::optional<int> fuzzyScore(const QString& text, const QString& query)
{
    return FuzzyQuery(query).score(text);
}
