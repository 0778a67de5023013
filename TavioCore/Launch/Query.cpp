#include "Launch/Query.h"

#include "Base/Fold.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace {

struct KindRow {
    FileKind kind;
    QStringView raw;
    QStringView label;
};

constexpr std::array<KindRow, 6> kindRows { {
    { FileKind::pdf, u"pdf", u"PDF" },
    { FileKind::image, u"image", u"Image" },
    { FileKind::video, u"video", u"Vidéo" },
    { FileKind::document, u"document", u"Document" },
    { FileKind::spreadsheet, u"spreadsheet", u"Tableur" },
    { FileKind::folder, u"folder", u"Dossier" },
} };

struct DateRow {
    DateFilter filter;
    QStringView raw;
    QStringView label;
};

constexpr std::array<DateRow, 5> dateRows { {
    { DateFilter::today, u"today", u"aujourd'hui" },
    { DateFilter::yesterday, u"yesterday", u"hier" },
    { DateFilter::thisWeek, u"thisWeek", u"cette semaine" },
    { DateFilter::thisMonth, u"thisMonth", u"ce mois" },
    { DateFilter::thisYear, u"thisYear", u"cette année" },
} };

// Words of the folded query that name a kind.
constexpr std::array<std::pair<QStringView, FileKind>, 18> kindWords { {
    { u"pdf", FileKind::pdf },
    { u"image", FileKind::image },
    { u"images", FileKind::image },
    { u"photo", FileKind::image },
    { u"photos", FileKind::image },
    { u"png", FileKind::image },
    { u"jpg", FileKind::image },
    { u"video", FileKind::video },
    { u"videos", FileKind::video },
    { u"doc", FileKind::document },
    { u"docx", FileKind::document },
    { u"word", FileKind::document },
    { u"excel", FileKind::spreadsheet },
    { u"xlsx", FileKind::spreadsheet },
    { u"tableur", FileKind::spreadsheet },
    { u"csv", FileKind::spreadsheet },
    { u"dossier", FileKind::folder },
    { u"folder", FileKind::folder },
} };

// Date phrases in folded form; they match whole words only, and are searched in this order:
// the first one present wins.
constexpr std::array<std::pair<QStringView, DateFilter>, 11> datePhrases { {
    { u"cette semaine", DateFilter::thisWeek },
    { u"this week", DateFilter::thisWeek },
    { u"ce mois-ci", DateFilter::thisMonth },
    { u"ce mois", DateFilter::thisMonth },
    { u"this month", DateFilter::thisMonth },
    { u"cette annee", DateFilter::thisYear },
    { u"this year", DateFilter::thisYear },
    { u"aujourd'hui", DateFilter::today },
    { u"today", DateFilter::today },
    { u"hier", DateFilter::yesterday },
    { u"yesterday", DateFilter::yesterday },
} };

const KindRow& row(FileKind kind)
{
    for (const KindRow& r : kindRows)
        if (r.kind == kind)
            return r;
    return kindRows.front();
}

const DateRow& row(DateFilter filter)
{
    for (const DateRow& r : dateRows)
        if (r.filter == filter)
            return r;
    return dateRows.front();
}

// Inline, without a library call: this runs for every word typed.
inline bool same(QStringView a, QStringView b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// Whether the phrase stands at `at` as whole words: the text's edge or a space on each side.
// The query is thought of as padded with one space at each end.
inline bool wholeAt(QStringView text, qsizetype at, QStringView phrase)
{
    const qsizetype end = at + phrase.size();
    return end <= text.size() && text[at] == phrase[0] && (at == 0 || text[at - 1] == u' ')
        && (end == text.size() || text[end] == u' ')
        && same(text.sliced(at, phrase.size()), phrase);
}

std::optional<FileKind> kindOfWord(QStringView word)
{
    for (const auto& [text, kind] : kindWords)
        if (same(word, text))
            return kind;
    return std::nullopt;
}

// The letters "a" to "z" that begin a date phrase, as bits: most words begin with another one.
constexpr std::uint32_t phraseInitials = [] {
    std::uint32_t bits = 0;
    for (const auto& entry : datePhrases)
        bits |= 1u << (entry.first[0].unicode() - u'a');
    return bits;
}();

bool beginsPhrase(QChar c)
{
    return c >= u'a' && c <= u'z' && (phraseInitials >> (c.unicode() - u'a') & 1u);
}

// The first phrase of the table that occurs in the text, or the table's size. One pass over
// the text instead of a search per phrase.
qsizetype firstPhrase(QStringView text)
{
    qsizetype best = qsizetype(datePhrases.size());
    for (qsizetype at = 0; at < text.size() && best > 0; ++at) {
        if ((at > 0 && text[at - 1] != u' ') || !beginsPhrase(text[at]))
            continue;
        for (qsizetype p = 0; p < best; ++p) {
            if (wholeAt(text, at, datePhrases[size_t(p)].first)) {
                best = p;
                break;
            }
        }
    }
    return best;
}

} // namespace

QString toString(FileKind kind)
{
    return row(kind).raw.toString();
}

template<> std::optional<FileKind> fromString<FileKind>(const QString& raw)
{
    for (const KindRow& r : kindRows)
        if (raw == r.raw)
            return r.kind;
    return std::nullopt;
}

QString label(FileKind kind)
{
    return row(kind).label.toString();
}

QStringList contentTypes(FileKind kind)
{
    switch (kind) {
    case FileKind::pdf:
        return { QStringLiteral("com.adobe.pdf") };
    case FileKind::image:
        return { QStringLiteral("public.image") };
    case FileKind::video:
        return { QStringLiteral("public.movie") };
    case FileKind::document:
        return { QStringLiteral("org.openxmlformats.wordprocessingml.document"),
            QStringLiteral("com.microsoft.word.doc"),
            QStringLiteral("com.apple.iwork.pages.sffpages"), QStringLiteral("public.rtf") };
    case FileKind::spreadsheet:
        return { QStringLiteral("org.openxmlformats.spreadsheetml.sheet"),
            QStringLiteral("com.microsoft.excel.xls"),
            QStringLiteral("com.apple.iwork.numbers.sffnumbers"),
            QStringLiteral("public.comma-separated-values-text") };
    case FileKind::folder:
        return { QStringLiteral("public.folder") };
    }
    return {};
}

QList<FileKind> allFileKinds()
{
    QList<FileKind> kinds;
    for (const KindRow& r : kindRows)
        kinds.append(r.kind);
    return kinds;
}

QString toString(DateFilter filter)
{
    return row(filter).raw.toString();
}

template<> std::optional<DateFilter> fromString<DateFilter>(const QString& raw)
{
    for (const DateRow& r : dateRows)
        if (raw == r.raw)
            return r.filter;
    return std::nullopt;
}

QString label(DateFilter filter)
{
    return row(filter).label.toString();
}

QDateTime start(DateFilter filter, const QDateTime& now, const Calendar& calendar)
{
    switch (filter) {
    case DateFilter::today:
        return calendar.startOfDay(now);
    case DateFilter::yesterday:
        // The previous calendar day, not 24 hours back: days around a clock change are 23 or
        // 25 hours long.
        return calendar.startOfDay(calendar.local(now).date().addDays(-1));
    case DateFilter::thisWeek:
        return calendar.startOfWeek(now);
    case DateFilter::thisMonth:
        return calendar.startOfMonth(now);
    case DateFilter::thisYear:
        return calendar.startOfYear(now);
    }
    return {};
}

QList<DateFilter> allDateFilters()
{
    QList<DateFilter> filters;
    for (const DateRow& r : dateRows)
        filters.append(r.filter);
    return filters;
}

ParsedQuery parseQuery(const QString& text)
{
    QString folded = fold(text);
    folded.replace(QChar(0x2019), QLatin1Char('\''));

    ParsedQuery query;
    if (const qsizetype p = firstPhrase(folded); p < qsizetype(datePhrases.size())) {
        const auto& [phrase, filter] = datePhrases[size_t(p)];
        query.date = filter;
        // Blanking each occurrence splits the same as replacing it, with its spaces, by one
        // space. Occurrences are taken left to right without overlapping: each one uses up the
        // space after it, so "hier hier" loses only the first.
        QChar* data = folded.data();
        for (qsizetype at = 0; at + phrase.size() <= folded.size();) {
            if (wholeAt(folded, at, phrase)) {
                std::fill(data + at, data + at + phrase.size(), QLatin1Char(' '));
                at += phrase.size() + 2;
            } else {
                ++at;
            }
        }
    }

    // Only the space separates words: tabs and line breaks stay inside them.
    const QStringView view(folded);
    const qsizetype size = view.size();
    query.terms.reserve(view.count(u' ') + 1);
    for (qsizetype from = 0; from < size;) {
        if (view[from] == u' ') {
            ++from;
            continue;
        }
        qsizetype end = from + 1;
        while (end < size && view[end] != u' ')
            ++end;
        const QStringView word = view.sliced(from, end - from);
        const std::optional<FileKind> kind = query.kind ? std::nullopt : kindOfWord(word);
        if (kind)
            query.kind = kind;
        else
            query.terms.append(word.toString());
        from = end;
    }
    return query;
}
