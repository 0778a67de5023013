#include "Launch/QueryFilter.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// Whether parseQuery reads the text as exactly this filter and nothing else.
bool expresses(const QString& text, const QueryFilter& filter)
{
    const ParsedQuery parsed = parseQuery(text);
    if (!parsed.terms.isEmpty())
        return false;
    if (const auto kind = filter.fileKind())
        return parsed.kind == kind && !parsed.date;
    return parsed.date == filter.dateFilter() && !parsed.kind;
}

QStringList words(const QString& text)
{
    QStringList out;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool space = i == text.size() || text[i].isSpace();
        if (space && start >= 0) {
            out.append(text.sliced(start, i - start));
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return out;
}

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85)
        || c == QChar(0x2028) || c == QChar(0x2029);
}

// Trims spaces and tabs, never line breaks.
QString trimmedHorizontally(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].isSpace() && !isLineBreak(text[begin]))
        ++begin;
    while (end > begin && text[end - 1].isSpace() && !isLineBreak(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

} // namespace

std::optional<FileKind> QueryFilter::fileKind() const
{
    if (const auto* kind = std::get_if<FileKind>(&m_value))
        return *kind;
    return std::nullopt;
}

std::optional<DateFilter> QueryFilter::dateFilter() const
{
    if (const auto* date = std::get_if<DateFilter>(&m_value))
        return *date;
    return std::nullopt;
}

QString QueryFilter::word() const
{
    if (const auto kind = fileKind()) {
        switch (*kind) {
        case FileKind::pdf:
            return u"pdf"_s;
        case FileKind::image:
            return u"image"_s;
        case FileKind::video:
            return u"vidéo"_s;
        case FileKind::document:
            return u"doc"_s;
        case FileKind::spreadsheet:
            return u"tableur"_s;
        case FileKind::folder:
            return u"dossier"_s;
        }
    }
    switch (*dateFilter()) {
    case DateFilter::today:
        return u"aujourd'hui"_s;
    case DateFilter::yesterday:
        return u"hier"_s;
    case DateFilter::thisWeek:
        return u"cette semaine"_s;
    case DateFilter::thisMonth:
        return u"ce mois"_s;
    case DateFilter::thisYear:
        return u"cette année"_s;
    }
    return {};
}

size_t qHash(const QueryFilter& filter, size_t seed)
{
    const auto kind = filter.fileKind();
    return qHashMulti(
        seed, kind.has_value(), kind ? toString(*kind) : toString(*filter.dateFilter()));
}

QString removingFilter(const QueryFilter& filter, const QString& text)
{
    const QStringList all = words(text);
    QStringList kept;
    for (qsizetype i = 0; i < all.size();) {
        if (i + 1 < all.size() && expresses(all[i] + u' ' + all[i + 1], filter)) {
            i += 2;
        } else if (expresses(all[i], filter)) {
            i += 1;
        } else {
            kept.append(all[i]);
            i += 1;
        }
    }
    return kept.join(u' ');
}

QString addingFilter(const QueryFilter& filter, const QString& text)
{
    QString result = text;
    const ParsedQuery parsed = parseQuery(text);
    if (filter.dateFilter() && parsed.date)
        result = removingFilter(QueryFilter::date(*parsed.date), result);
    else if (filter.fileKind() && parsed.kind)
        result = removingFilter(QueryFilter::kind(*parsed.kind), result);
    result = trimmedHorizontally(result);
    return result.isEmpty() ? filter.word() : result + u' ' + filter.word();
}
