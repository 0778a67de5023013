#include "Launch/Fuzzy.h"

#include "Base/Fold.h"
#include "Base/Text.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Zero bytes after the keys kept as bytes, so that a window of 64 can be read from any place in
// one.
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

// Each unit of a key that is one unit per character is kept as a byte: below 0xfe as itself,
// from 0xfe on as one of two bytes that say only whether it is a letter or a digit. A query
// whose units are all below 0xfe is matched on the bytes alone; another one on the key rebuilt.
constexpr uchar wideWord = 0xfe;
constexpr uchar wideOther = 0xff;

bool isNarrow(char16_t unit)
{
    return unit < wideWord;
}

#ifdef __SSE2__
// 64 bytes of a padded key, each letter of a query found among them with four comparisons.
struct Window {
    static constexpr qsizetype width = 64;
    __m128i bytes[4];
    quint64 inside; // the places within the key

    [[gnu::always_inline]] void load(const uchar* units, qsizetype at, qsizetype size)
    {
        for (int i = 0; i < 4; ++i)
            bytes[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + at + 16 * i));
        inside = size - at >= 64 ? ~quint64(0) : (quint64(1) << (size - at)) - 1;
    }
    // The places of a byte.
    [[gnu::always_inline]] quint64 find(uchar unit) const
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
// and last units both match are looked at, a vector of places at a time.
template<typename Unit>
bool contains(const Unit* units, qsizetype size, qsizetype from, const Unit* wanted, qsizetype n)
{
    const qsizetype end = size - n + 1; // past the last place a copy may start
    const auto copyAt = [&](qsizetype at) {
        for (qsizetype k = 1; k < n; ++k)
            if (units[at + k] != wanted[k])
                return false;
        return true;
    };
    qsizetype at = from;
#ifdef __SSE2__
    if (n > 1) {
        constexpr qsizetype lanes = 16 / sizeof(Unit);
        const auto splat = [](Unit unit) {
            if constexpr (sizeof(Unit) == 1)
                return _mm_set1_epi8(char(unit));
            else
                return _mm_set1_epi16(short(unit));
        };
        const auto equal = [](__m128i a, __m128i b) {
            if constexpr (sizeof(Unit) == 1)
                return _mm_cmpeq_epi8(a, b);
            else
                return _mm_cmpeq_epi16(a, b);
        };
        const __m128i first = splat(wanted[0]);
        const __m128i last = splat(wanted[n - 1]);
        for (; at + lanes <= end; at += lanes) {
            const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + at));
            const __m128i ends
                = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + at + n - 1));
            unsigned hits = unsigned(
                _mm_movemask_epi8(_mm_and_si128(equal(starts, first), equal(ends, last))));
            while (hits) {
                const int lane = std::countr_zero(hits) / int(sizeof(Unit));
                if (copyAt(at + lane))
                    return true;
                hits &= ~(((1u << sizeof(Unit)) - 1) << (sizeof(Unit) * lane));
            }
        }
    }
#endif
    for (; at < end; ++at)
        if (units[at] == wanted[0] && copyAt(at))
            return true;
    return false;
}

bool contains(QStringView text, qsizetype from, QStringView needle)
{
    return contains(text.utf16(), text.size(), from, needle.utf16(), needle.size());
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

// Which bytes of a key stand for a letter or a digit, one bit each, so that the look at the unit
// before a match does not branch on what it is.
const std::array<quint64, 4> wordBytes = [] {
    std::array<quint64, 4> bits {};
    for (unsigned unit = 0; unit < 256; ++unit)
        if (unit == wideWord || (unit != wideOther && isWordUnit(char16_t(unit))))
            bits[unit / 64] |= quint64(1) << (unit % 64);
    return bits;
}();

[[gnu::always_inline]] inline bool isWordByte(uchar unit)
{
    return (wordBytes[unit / 64] >> (unit % 64)) & 1;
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

// The points of a greedy match so far.
struct Points {
    int score = 0;
    qsizetype lastMatch = -2; // in characters; -2 before the first match
    bool run = true; // every match right after the one before
    [[gnu::always_inline]] void add(qsizetype i, bool wordBefore, bool first)
    {
        // Arithmetic on the flags rather than a branch: on a long key, whether a match follows
        // the last one cannot be guessed.
        const int adjacent = int(lastMatch == i - 1);
        score += 9 - 8 * int(wordBefore) + 5 * adjacent;
        run = bool(int(run) & (adjacent | int(first)));
        lastMatch = i;
    }
};

// The query's letters (bytes) taken at their first places in order over a padded key of bytes:
// the key is read 64 bytes at a time, once, and each match is the lowest place of its letter in
// the window from the place after the last.
[[gnu::always_inline]] inline bool matchBytes(
    const uchar* units, qsizetype size, const uchar* wanted, qsizetype count, Points& points)
{
    qsizetype next = 0; // the first place the next match may take
#ifdef __SSE2__
    Window window {};
    qsizetype start = 0; // of the window
    window.load(units, 0, size);
#endif
    for (qsizetype matched = 0; matched < count; ++matched) {
#ifdef __SSE2__
        const qsizetype shift = next - start; // at most 64
        quint64 hits
            = window.find(wanted[matched]) & (shift < 64 ? ~quint64(0) << shift : quint64(0));
        while (hits == 0) {
            start += Window::width;
            if (start >= size)
                return false;
            window.load(units, start, size);
            hits = window.find(wanted[matched]);
        }
        const qsizetype i = start + std::countr_zero(hits);
#else
        const uchar* found
            = static_cast<const uchar*>(std::memchr(units + next, wanted[matched], size - next));
        if (!found)
            return false;
        const qsizetype i = found - units;
#endif
        points.add(i, i > 0 && isWordByte(units[i - 1]), matched == 0);
        next = i + 1;
    }
    return true;
}

// The points of the query as typed, inner blanks kept, where the text holds it whole. A query
// without inner blanks matched in one run is there already. Otherwise, where units are
// characters, a copy cannot end before the last greedy match (the greedy places are the
// earliest), so `contains` looks from there rather than from the start. A key that lacks one of
// the typed pairs is not looked at.
struct Typed {
    qsizetype size;
    bool asLetters; // no inner blank
    const std::array<quint64, 8>& pairs;
};
template<typename Contains>
int wholeBonus(const Points& points, const Typed& typed, const std::array<quint64, 8>* pairs,
    Contains contains)
{
    if (points.run && typed.asLetters)
        return 20;
    if (!mayHold(pairs, typed.pairs))
        return 0;
    return contains(std::max<qsizetype>(0, points.lastMatch - typed.size + 1)) ? 20 : 0;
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
    const auto narrow = [](QChar c) { return isNarrow(c.unicode()); };
    if (std::all_of(m_letters.cbegin(), m_letters.cend(), narrow) && !m_letters.contains(QChar(0))
        && std::all_of(m_trimmed.cbegin(), m_trimmed.cend(), narrow)) {
        m_letterBytes = m_letters.toLatin1();
        m_trimmedBytes = m_trimmed.toLatin1();
    }
}

std::optional<int> FuzzyQuery::score(const QString& text) const
{
    if (m_count == 0)
        return 0;
    const QString folded = fold(text);
    const QList<qsizetype> bounds = Text::bounds(folded);
    return score(Folded {
        { folded, bounds.constData(), bounds.size() }, FuzzyKeys::maskOf(folded), nullptr });
}

std::optional<int> FuzzyQuery::score(const FuzzyKeys& keys, qsizetype index) const
{
    if (m_count == 0)
        return 0;
    const FuzzyKeys::Row& row = keys.m_rows[index];
    const std::array<quint64, 8>* pairs = &keys.m_pairs[index];
    if (!row.bytes) {
        const Characters characters { QStringView(keys.m_text).sliced(row.start, row.size),
            keys.m_bounds.constData() + row.extra, row.extraCount };
        return score(Folded { characters, row.mask, pairs });
    }
    // Every unit of a matching query is somewhere in the key.
    if ((m_mask & ~row.mask) != 0 || row.size < m_count)
        return std::nullopt;
    // A character of several units is in no key of one unit per character.
    if (!m_bounds.isEmpty())
        return std::nullopt;
    if (m_letterBytes.isEmpty()) {
        // A unit the bytes do not tell apart: the key as folded, rebuilt.
        thread_local QString text;
        keys.unfold(index, text);
        return score(Folded { { text, nullptr, 0 }, row.mask, pairs });
    }
    const uchar* units = reinterpret_cast<const uchar*>(keys.m_bytes.constData()) + row.start;
    const uchar* letters = reinterpret_cast<const uchar*>(m_letterBytes.constData());
    Points points;
    const bool matched = matchBytes(units, row.size, letters, m_count, points);
    if (!matched)
        return std::nullopt;
    return points.score
        + wholeBonus(points,
            Typed { m_trimmed.size(), m_trimmed.size() == m_letters.size(), m_pairs }, pairs,
            [&](qsizetype from) {
                return contains(units, row.size, from,
                    reinterpret_cast<const uchar*>(m_trimmedBytes.constData()),
                    m_trimmedBytes.size());
            })
        - int(row.size / 10);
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
    Points points;
    if (t.simple() && q.simple()) {
        // One unit per character on both sides.
        const char16_t* wanted = QStringView(m_letters).utf16();
        qsizetype next = 0; // the first place the next match may take
        for (qsizetype matched = 0; matched < m_count; ++matched) {
            const qsizetype i = findUnit(units, next, size, wanted[matched]);
            if (i < 0)
                return std::nullopt;
            points.add(i, i > 0 && isWordUnit(units[i - 1]), matched == 0);
            next = i + 1;
        }
        return points.score
            + wholeBonus(points,
                Typed { m_trimmed.size(), m_trimmed.size() == m_letters.size(), m_pairs },
                folded.pairs, [&](qsizetype from) { return contains(t.text, from, m_trimmed); })
            - int(length / 10);
    }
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
        points.add(i, i > 0 && isLetterOrNumber(t.at(i - 1)), matched == 0);
        next = i + 1;
    }
    // Where a character takes several units, the copy is looked for from the start.
    return points.score
        + wholeBonus(points,
            Typed { m_trimmed.size(), m_trimmed.size() == m_letters.size(), m_pairs }, folded.pairs,
            [&](qsizetype) { return contains(t.text, 0, m_trimmed); })
        - int(length / 10);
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
    Row row;
    row.size = folded.size();
    row.mask = maskOf(folded);
    row.bytes = bounds.isEmpty();
    if (row.bytes) {
        if (!m_bytes.isEmpty())
            m_bytes.chop(padding);
        row.start = m_bytes.size();
        row.extra = m_wide.size();
        m_bytes.resize(m_bytes.size() + folded.size() + padding, '\0');
        char* out = m_bytes.data() + row.start;
        for (qsizetype i = 0; i < folded.size(); ++i) {
            const char16_t unit = folded[i].unicode();
            if (isNarrow(unit)) {
                out[i] = char(unit);
            } else {
                out[i] = char(isWordUnit(unit) ? wideWord : wideOther);
                m_wide.append({ quint32(i), unit });
            }
        }
        row.extraCount = m_wide.size() - row.extra;
    } else {
        row.start = m_text.size();
        row.extra = m_bounds.size();
        row.extraCount = bounds.size();
        m_text += folded;
        m_bounds += bounds;
    }
    m_rows.append(row);
    m_pairs.append(pairsOf(folded));
}

void FuzzyKeys::unfold(qsizetype index, QString& into) const
{
    const Row& row = m_rows[index];
    into.resize(row.size);
    char16_t* out = reinterpret_cast<char16_t*>(into.data());
    const uchar* units = reinterpret_cast<const uchar*>(m_bytes.constData()) + row.start;
    for (qsizetype i = 0; i < row.size; ++i)
        out[i] = units[i];
    for (qsizetype w = row.extra; w < row.extra + row.extraCount; ++w)
        out[m_wide[w].at] = m_wide[w].unit;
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

namespace {

constexpr int unscored = std::numeric_limits<int>::min();

// Keys are scored a block at a time. A list of several blocks shares them with helper threads,
// the calling thread taking blocks as well, so that a ranking never waits for a helper that has
// not started: it only waits for the blocks a helper has taken.
constexpr qsizetype blockSize = 2048;

// Up to three helpers beside the calling thread.
struct Rankers : QThreadPool {
    Rankers() { setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 3)); }
};
Q_GLOBAL_STATIC(Rankers, rankers)

} // namespace

struct FuzzyKeys::Blocks {
    const FuzzyKeys* keys;
    const FuzzyQuery* query;
    int* scores;
    qsizetype count;
    std::vector<Tally> tallies; // per block
    std::atomic<qsizetype> next { 0 };
    std::atomic<qsizetype> done { 0 };

    // Scores blocks until none is left.
    void work()
    {
        for (qsizetype block = next++; block < count; block = next++) {
            tallies[size_t(block)] = keys->scoreRows(
                *query, block * blockSize, std::min(keys->size(), (block + 1) * blockSize), scores);
            done.fetch_add(1, std::memory_order_release);
        }
    }
};

FuzzyKeys::Tally FuzzyKeys::scoreRows(
    const FuzzyQuery& query, qsizetype from, qsizetype to, int* scores) const
{
    Tally tally;
    for (qsizetype i = from; i < to; ++i) {
        // Without a branch on whether it scored, which half the keys of a long query may not.
        const std::optional<int> score = query.score(*this, i);
        const int value = score.value_or(unscored);
        scores[i] = value;
        tally.kept += score.has_value();
        tally.lowest = std::min(tally.lowest, score ? value : tally.lowest);
        tally.highest = std::max(tally.highest, value);
    }
    return tally;
}

QList<qsizetype> FuzzyKeys::rank(const QString& query) const
{
    const FuzzyQuery prepared(query);
    constexpr int none = unscored;
    std::vector<int> scores(size_t(m_rows.size()), none);
    const qsizetype blocks = (m_rows.size() + blockSize - 1) / blockSize;
    Tally total;
    if (blocks < 3) {
        total = scoreRows(prepared, 0, m_rows.size(), scores.data());
    } else {
        const auto shared = std::make_shared<Blocks>();
        shared->keys = this;
        shared->query = &prepared;
        shared->scores = scores.data();
        shared->count = blocks;
        shared->tallies.resize(size_t(blocks));
        QThreadPool& pool = *rankers();
        for (qsizetype helper = std::min<qsizetype>(pool.maxThreadCount(), blocks - 1); helper > 0;
             --helper)
            pool.start([shared] { shared->work(); });
        shared->work();
        while (shared->done.load(std::memory_order_acquire) < blocks)
            std::this_thread::yield();
        for (const Tally& tally : shared->tallies) {
            total.kept += tally.kept;
            total.lowest = std::min(total.lowest, tally.lowest);
            total.highest = std::max(total.highest, tally.highest);
        }
    }
    const qsizetype kept = total.kept;
    const int lowest = total.lowest;
    const int highest = total.highest;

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
