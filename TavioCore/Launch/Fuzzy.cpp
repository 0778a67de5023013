#include "Launch/Fuzzy.h"

#include "Base/Fold.h"
#include "Base/Text.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Zero units after every folded key's text, so that 64 units can be read from any place in a
// key.
constexpr qsizetype padding = 64;

// A text and its character starts then its end; no starts when each unit is a character.
struct Characters {
    QStringView text;
    const qsizetype* bounds;
    qsizetype boundCount;

    bool simple() const { return boundCount == 0; }
    // The character that starts at that unit, looked for from character `from` on; -1 inside a
    // character.
    qsizetype characterAt(qsizetype unit, qsizetype from) const
    {
        if (simple())
            return unit;
        const qsizetype* end = bounds + boundCount - 1;
        const qsizetype* found = std::lower_bound(bounds + from, end, unit);
        return found != end && *found == unit ? found - bounds : -1;
    }
    qsizetype count() const { return simple() ? text.size() : boundCount - 1; }
    QStringView at(qsizetype i) const
    {
        if (simple())
            return text.sliced(i, 1);
        return text.sliced(bounds[i], bounds[i + 1] - bounds[i]);
    }
};

// The first place in [from, size) where the unit occurs, or -1. Eight units at a time.
[[gnu::always_inline]] inline qsizetype findUnit(
    const char16_t* units, qsizetype from, qsizetype size, char16_t unit)
{
    qsizetype i = from;
#ifdef __SSE2__
    const __m128i wanted = _mm_set1_epi16(short(unit));
    for (; i + 8 <= size; i += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        if (const unsigned hits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(chunk, wanted))))
            return i + std::countr_zero(hits) / 2;
    }
    if (i < size && size >= 8) {
        // The last eight units again, without those looked at already.
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + size - 8));
        const unsigned hits
            = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(chunk, wanted))) >> (2 * (i - (size - 8)));
        return hits ? i + std::countr_zero(hits) / 2 : -1;
    }
#endif
    for (; i < size; ++i)
        if (units[i] == unit)
            return i;
    return -1;
}

// The first place in [from, size) where the unit occurs, or -1, in a text that may be read up
// to 63 units past its end: 64 units at a time, so that the next copy of a letter is nearly
// always found at the first look, with one branch to guess rather than one per eight units.
[[gnu::always_inline]] inline qsizetype findUnitPadded(
    const char16_t* units, qsizetype from, qsizetype size, char16_t unit)
{
#ifdef __SSE2__
    const __m128i wanted = _mm_set1_epi16(short(unit));
    const auto pair = [&](const char16_t* at) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 8));
        return quint64(unsigned(_mm_movemask_epi8(
            _mm_packs_epi16(_mm_cmpeq_epi16(a, wanted), _mm_cmpeq_epi16(b, wanted)))));
    };
    for (; from < size; from += 64) {
        const char16_t* at = units + from;
        quint64 hits = pair(at) | pair(at + 16) << 16 | pair(at + 32) << 32 | pair(at + 48) << 48;
        if (size - from < 64)
            hits &= (quint64(1) << (size - from)) - 1;
        if (hits)
            return from + std::countr_zero(hits);
    }
    return -1;
#else
    return findUnit(units, from, size, unit);
#endif
}

#ifdef __SSE2__
// 64 units of a padded key squeezed to bytes, those above 0xff to 0 or 0xff, which no unit looked
// for here is: each letter of a query is then found among them with four comparisons.
struct Window {
    __m128i bytes[4];
    quint64 inside; // the places within the key

    [[gnu::always_inline]] void load(const char16_t* units, qsizetype at, qsizetype size)
    {
        const auto pack = [&](int i) {
            const char16_t* from = units + at + 16 * i;
            return _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 8)));
        };
        bytes[0] = pack(0);
        bytes[1] = pack(1);
        bytes[2] = pack(2);
        bytes[3] = pack(3);
        inside = size - at >= 64 ? ~quint64(0) : (quint64(1) << (size - at)) - 1;
    }
    // The places of a unit in 1..0xfe.
    [[gnu::always_inline]] quint64 find(char16_t unit) const
    {
        const __m128i wanted = _mm_set1_epi8(char(unit));
        const auto bits = [&](int i) {
            return quint64(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes[i], wanted))));
        };
        return (bits(0) | bits(1) << 16 | bits(2) << 32 | bits(3) << 48) & inside;
    }
};
#endif

// Whether the needle occurs in the text at or after `from`, unit for unit. Places whose first
// and last units both match are looked at, eight places at a time.
bool contains(QStringView text, qsizetype from, QStringView needle)
{
    const qsizetype n = needle.size();
    const qsizetype end = text.size() - n + 1; // past the last place a copy may start
    const char16_t* units = text.utf16();
    const char16_t* wanted = needle.utf16();
    const auto copyAt = [&](qsizetype at) {
        for (qsizetype k = 1; k < n; ++k)
            if (units[at + k] != wanted[k])
                return false;
        return true;
    };
    qsizetype at = from;
#ifdef __SSE2__
    if (n > 1) {
        const __m128i first = _mm_set1_epi16(short(wanted[0]));
        const __m128i last = _mm_set1_epi16(short(wanted[n - 1]));
        for (; at + 8 <= end; at += 8) {
            const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + at));
            const __m128i ends
                = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + at + n - 1));
            unsigned hits = unsigned(_mm_movemask_epi8(
                _mm_and_si128(_mm_cmpeq_epi16(starts, first), _mm_cmpeq_epi16(ends, last))));
            while (hits) {
                const int lane = std::countr_zero(hits) / 2;
                if (copyAt(at + lane))
                    return true;
                hits &= ~(3u << (2 * lane));
            }
        }
    }
#endif
    for (; at < end; ++at)
        if (units[at] == wanted[0] && copyAt(at))
            return true;
    return false;
}

// QChar::isLetterOrNumber, ASCII looked up.
[[gnu::always_inline]] inline bool isWordUnit(char16_t unit)
{
    constexpr quint64 digits = quint64(0x3ff) << '0';
    constexpr quint64 letters = quint64(0x3ffffff) << ('A' - 64) | quint64(0x3ffffff) << ('a' - 64);
    if (unit < 64)
        return (digits >> unit) & 1;
    if (unit < 128)
        return (letters >> (unit - 64)) & 1;
    return QChar::isLetterOrNumber(char32_t(unit));
}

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

struct FuzzyQuery::Folded {
    Characters characters;
    quint64 mask;
    const std::array<quint64, 8>* pairs; // not known when null
    bool padded; // readable 64 units past any place in it
};

namespace {

// Whether the text's pairs may include every pair of the query's.
bool mayHold(const std::array<quint64, 8>* text, const std::array<quint64, 8>& query)
{
    if (!text)
        return true;
    quint64 missing = 0;
    for (size_t i = 0; i < 8; ++i)
        missing |= query[i] & ~(*text)[i];
    return missing == 0;
}

} // namespace

FuzzyQuery::FuzzyQuery(const QString& query)
{
    const QString folded = fold(query);
    m_letters.reserve(folded.size());
    for (const QChar c : folded)
        if (!c.isSpace())
            m_letters.append(c);
    m_bounds = Text::bounds(m_letters);
    m_count = m_bounds.isEmpty() ? m_letters.size() : m_bounds.size() - 1;
    m_trimmed = trimSpacesAndTabs(folded);
    m_mask = FuzzyKeys::maskOf(m_letters);
    m_pairs = FuzzyKeys::pairsOf(m_trimmed);
    m_byteLetters = std::all_of(m_letters.cbegin(), m_letters.cend(),
        [](QChar c) { return c.unicode() > 0 && c.unicode() < 0xff; });
}

std::optional<int> FuzzyQuery::score(const QString& text) const
{
    if (m_count == 0)
        return 0;
    const QString folded = fold(text);
    const QList<qsizetype> bounds = Text::bounds(folded);
    return score(Folded {
        { folded, bounds.constData(), bounds.size() }, FuzzyKeys::maskOf(folded), nullptr, false });
}

std::optional<int> FuzzyQuery::score(const FuzzyKeys& keys, qsizetype index) const
{
    if (m_count == 0)
        return 0;
    const FuzzyKeys::Row& row = keys.m_rows[index];
    const Characters characters { QStringView(keys.m_text).sliced(row.start, row.size),
        keys.m_bounds.constData() + row.bounds, row.boundCount };
    return score(Folded { characters, row.mask, &keys.m_pairs[index], true });
}

std::optional<int> FuzzyQuery::score(const Folded& folded) const
{
    // Every unit of a matching query is somewhere in the text.
    if ((m_mask & ~folded.mask) != 0)
        return std::nullopt;
    const Characters& t = folded.characters;
    const Characters q { m_letters, m_bounds.constData(), m_bounds.size() };
    const qsizetype length = t.count();
    if (length < m_count)
        return std::nullopt;

    // The query's characters are taken at their first places in order, each found by a jump
    // to the next copy of its first unit, so that a key is read once up to the last match.
    const char16_t* units = t.text.utf16();
    const qsizetype size = t.text.size();
    int score = 0;
    qsizetype lastMatch = -2; // in characters
    bool run = true; // every match right after the one before
    if (t.simple() && q.simple()) {
        // One unit per character on both sides, the common case on every key.
        const char16_t* wanted = QStringView(m_letters).utf16();
        qsizetype next = 0; // the first place the next match may take
#ifdef __SSE2__
        // Where every letter fits a byte, the key is squeezed 64 units at a time, once, and each
        // match is the lowest place of its letter in the window from the place after the last.
        Window window {};
        qsizetype start = 0; // of the window
        const bool byWindow = m_byteLetters && folded.padded;
        if (byWindow)
            window.load(units, 0, size);
#endif
        for (qsizetype matched = 0; matched < m_count; ++matched) {
            qsizetype i;
#ifdef __SSE2__
            if (byWindow) {
                const qsizetype shift = next - start; // at most 64
                quint64 hits = window.find(wanted[matched])
                    & (shift < 64 ? ~quint64(0) << shift : quint64(0));
                while (hits == 0) {
                    start += 64;
                    if (start >= size)
                        return std::nullopt;
                    window.load(units, start, size);
                    hits = window.find(wanted[matched]);
                }
                i = start + std::countr_zero(hits);
            } else
#endif
            {
                i = folded.padded ? findUnitPadded(units, next, size, wanted[matched])
                                  : findUnit(units, next, size, wanted[matched]);
                if (i < 0)
                    return std::nullopt;
            }
            // Without a branch to guess: lastMatch is -2 before the first match.
            const bool adjacent = lastMatch == i - 1;
            score += (i == 0 || !isWordUnit(units[i - 1]) ? 9 : 1) + (adjacent ? 5 : 0);
            run = run && (adjacent || matched == 0);
            lastMatch = i;
            next = i + 1;
        }
    } else {
        qsizetype next = 0; // the first character the next match may take
        for (qsizetype matched = 0; matched < m_count; ++matched) {
            const QStringView wanted = q.at(matched);
            qsizetype unit = t.simple() ? next : t.bounds[next];
            qsizetype i = -1;
            while (i < 0) {
                unit = findUnit(units, unit, size, wanted[0].unicode());
                if (unit < 0)
                    return std::nullopt;
                const qsizetype at = t.characterAt(unit, next);
                if (at >= 0 && t.at(at) == wanted)
                    i = at;
                else
                    ++unit;
            }
            int points = (i == 0 || !isLetterOrNumber(t.at(i - 1))) ? 9 : 1;
            if (matched > 0 && lastMatch == i - 1)
                points += 5;
            else if (matched > 0)
                run = false;
            score += points;
            lastMatch = i;
            next = i + 1;
        }
    }
    // The query as typed (inner blanks kept) earns more where the text holds it whole. A query
    // without inner blanks matched in one run is there already. Otherwise, where units are
    // characters, a copy cannot end before the last greedy match (the greedy places are the
    // earliest), so the look goes on from there rather than from the start. A key that lacks one
    // of its adjacent pairs is not looked at.
    if ((run && m_trimmed.size() == m_letters.size())
        || (mayHold(folded.pairs, m_pairs)
            && (t.simple() && q.simple() ? contains(
                    t.text, std::max<qsizetype>(0, lastMatch - m_trimmed.size() + 1), m_trimmed)
                                         : contains(t.text, 0, m_trimmed))))
        score += 20;
    return score - int(length / 10);
}

FuzzyKeys::FuzzyKeys(const QStringList& keys)
{
    m_rows.reserve(keys.size());
    m_pairs.reserve(keys.size());
    for (const QString& key : keys)
        add(key);
}

void FuzzyKeys::add(const QString& key)
{
    const QString folded = fold(key);
    const QList<qsizetype> bounds = Text::bounds(folded);
    if (!m_text.isEmpty())
        m_text.chop(padding);
    m_rows.append(
        Row { m_text.size(), folded.size(), m_bounds.size(), bounds.size(), maskOf(folded) });
    m_text += folded;
    m_text.resize(m_text.size() + padding, QChar(0));
    m_bounds += bounds;
    m_pairs.append(pairsOf(folded));
}

QStringView FuzzyKeys::folded(qsizetype row) const
{
    return QStringView(m_text).sliced(m_rows[row].start, m_rows[row].size);
}

quint64 FuzzyKeys::maskOf(QStringView folded)
{
    quint64 mask = 0;
    for (const QChar c : folded) {
        const char16_t u = c.unicode();
        int bit;
        if (u >= u'a' && u <= u'z')
            bit = u - u'a';
        else if (u >= u'0' && u <= u'9')
            bit = 26 + (u - u'0');
        else if (u < 0x80)
            bit = 36 + (u & 15);
        else
            bit = 52 + (u & 7);
        mask |= quint64(1) << bit;
    }
    return mask;
}

std::array<quint64, 8> FuzzyKeys::pairsOf(QStringView folded)
{
    std::array<quint64, 8> pairs {};
    const char16_t* units = folded.utf16();
    for (qsizetype i = 1; i < folded.size(); ++i) {
        const unsigned bit
            = (unsigned(units[i - 1]) * 0x9E3779B1u ^ unsigned(units[i]) * 0x85EBCA77u) >> 23;
        pairs[bit / 64] |= quint64(1) << (bit % 64);
    }
    return pairs;
}

QList<qsizetype> FuzzyKeys::rank(const QString& query) const
{
    const FuzzyQuery prepared(query);
    constexpr int none = std::numeric_limits<int>::min();
    std::vector<int> scores(size_t(m_rows.size()), none);
    qsizetype kept = 0;
    int lowest = std::numeric_limits<int>::max();
    int highest = none;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (const std::optional<int> score = prepared.score(*this, i)) {
            scores[size_t(i)] = *score;
            lowest = std::min(lowest, *score);
            highest = std::max(highest, *score);
            ++kept;
        }
    }

    QList<qsizetype> rows(kept);
    if (kept == 0)
        return rows;
    const qsizetype span = qsizetype(highest) - lowest + 1;
    if (span > 4096) {
        qsizetype next = 0;
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            if (scores[size_t(i)] != none)
                rows[next++] = i;
        }
        std::stable_sort(rows.begin(), rows.end(),
            [&](qsizetype a, qsizetype b) { return scores[size_t(a)] > scores[size_t(b)]; });
        return rows;
    }
    // Scores are small integers: counted into place, best first, equal ones in input order.
    std::vector<qsizetype> starts(size_t(span) + 1, 0);
    for (const int score : scores) {
        if (score != none)
            ++starts[size_t(highest - score) + 1];
    }
    for (size_t i = 1; i <= size_t(span); ++i)
        starts[i] += starts[i - 1];
    qsizetype* out = rows.data();
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const int score = scores[size_t(i)];
        if (score != none)
            out[starts[size_t(highest - score)]++] = i;
    }
    return rows;
}

std::optional<int> fuzzyScore(const QString& text, const QString& query)
{
    return FuzzyQuery(query).score(text);
}
