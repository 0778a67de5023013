#pragma once

#include "Launch/Query.h"

#include <QHashFunctions>
#include <QString>

#include <variant>

// A filter chip of the launcher's query: a file kind or a date period. The query text stays the
// one source of truth; a chip is added or removed by editing that text.
class QueryFilter {
public:
    static QueryFilter kind(FileKind kind) { return QueryFilter(kind); }
    static QueryFilter date(DateFilter date) { return QueryFilter(date); }

    std::optional<FileKind> fileKind() const;
    std::optional<DateFilter> dateFilter() const;

    // The word that writes the filter into the query, and that parseQuery reads back as it:
    // "pdf", "vidéo", "tableur", "aujourd'hui", "cette année"…
    QString word() const;

    friend bool operator==(const QueryFilter&, const QueryFilter&) = default;

private:
    explicit QueryFilter(std::variant<FileKind, DateFilter> value)
        : m_value(value)
    {
    }
    std::variant<FileKind, DateFilter> m_value;
};

// Hashed by family, then the payload's raw value.
size_t qHash(const QueryFilter& filter, size_t seed = 0);

// The text without the words that read as exactly this filter (a two-word phrase goes whole),
// its words joined by single spaces.
QString removingFilter(const QueryFilter& filter, const QString& text);
// The text with any filter of the same family removed, trimmed, then the filter's word at the
// end.
QString addingFilter(const QueryFilter& filter, const QString& text);
