#pragma once

#include "Base/Calendar.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Raw values of enumerations: fromString<E>(raw) gives the case, or nothing. Each header with
// such an enumeration declares this template again and specialises it.
template<typename E> std::optional<E> fromString(const QString& raw);

// The kind of file a query asks for.
enum class FileKind { pdf, image, video, document, spreadsheet, folder };

QString toString(FileKind kind);
template<> std::optional<FileKind> fromString<FileKind>(const QString& raw);
// The name shown in the filter menu and on the chip.
QString label(FileKind kind);
// Uniform type identifiers, most specific first.
QStringList contentTypes(FileKind kind);
// Every kind, in the order the filter menu lists them.
QList<FileKind> allFileKinds();

// A period reaching from some start up to now; there is never an end.
enum class DateFilter { today, yesterday, thisWeek, thisMonth, thisYear };

QString toString(DateFilter filter);
template<> std::optional<DateFilter> fromString<DateFilter>(const QString& raw);
QString label(DateFilter filter);
// Where the period begins, in the calendar's zone and with its first weekday.
QDateTime start(DateFilter filter, const QDateTime& now, const Calendar& calendar);
QList<DateFilter> allDateFilters();

// What the launcher's search box asked for.
struct ParsedQuery {
    QStringList terms; // folded, in the order typed
    std::optional<FileKind> kind;
    std::optional<DateFilter> date;

    bool hasFilters() const { return kind.has_value() || date.has_value(); }
    bool isEmpty() const { return terms.isEmpty() && !hasFilters(); }

    friend bool operator==(const ParsedQuery&, const ParsedQuery&) = default;
};

// Splits typed text into free words, at most one kind word and at most one date phrase.
// Runs on every keystroke.
ParsedQuery parseQuery(const QString& text);
