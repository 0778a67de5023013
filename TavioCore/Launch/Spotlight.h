#pragma once

#include "Base/Calendar.h"
#include "Launch/Query.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The file search's query in Spotlight's metadata syntax: one name clause per term, then the
// kind's content types, then the change date. Nothing for a query without terms or filters.
std::optional<QString> spotlightQuery(
    const ParsedQuery& query, const QDateTime& now, const Calendar& calendar = Calendar::current());

// A backslash before every double quote, backslash, asterisk and question mark.
QString escapeSpotlight(const QString& text);

// Results the file search skips: build output, dependencies, caches, the trash and anything
// inside a hidden folder. The item's own name may begin with a dot.
bool isNoisePath(const QString& path);
