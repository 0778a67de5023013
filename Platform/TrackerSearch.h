#pragma once

#include "Platform/FileHits.h"

#include <QStringList>

#include <optional>

// The file search through Tracker 3's index of the home folder, over its SPARQL endpoint on the
// session bus (org.freedesktop.Tracker3.Endpoint). The query text is fixed; the terms, the
// kind's MIME types, the date and the home's address travel only as bound "~" arguments, so no
// typed text can change what the query does.
namespace TrackerSearch {

// The miner's names: Tracker 3's, then LocalSearch's (its later name).
QStringList defaultServices();

// The endpoint's query text and its arguments for a search (exposed for the tests).
struct Request {
    QString sparql;
    QVariantMap arguments;
};
Request request(const QString& home, const ParsedQuery& query, std::optional<qint64> since);

// The hits from the first service that answers within the time-out; nothing when none does,
// so that the caller walks the home itself.
std::optional<QList<FileHits::Hit>> search(const QStringList& services, const QString& home,
    const ParsedQuery& query, std::optional<qint64> since, int timeoutMs);

} // namespace TrackerSearch
