#pragma once

#include "Base/Calendar.h"
#include "Launch/Query.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <optional>

// What the two ways of searching files share: the hits, the kinds' MIME types, the order and
// the final cut.
namespace FileHits {

struct Hit {
    QString path; // absolute
    qint64 modified = 0; // ms since the epoch
};

// The MIME types of a kind, each a full name ("application/pdf") or a prefix ending in "/"
// ("image/").
QStringList mimeTypes(FileKind kind);
// The lower-case file-name suffixes the MIME database gives those types ("pdf", "jpeg"…);
// empty for folders.
const QSet<QString>& suffixes(FileKind kind);

// Whether a file's name (folded) and its facts pass the query: every term in the name, the
// kind, and a change at or after since.
bool passes(const QString& foldedName, bool isFolder, qint64 modified, const ParsedQuery& query,
    std::optional<qint64> since);
// The first instant of the query's date period, in ms; nothing without a date.
std::optional<qint64> since(
    const ParsedQuery& query, const QDateTime& now, const Calendar& calendar);

// When each file was last used, from the desktop's recently-used.xbel ($XDG_DATA_HOME), in ms.
QHash<QString, qint64> lastUses(const QString& xbel);
QString recentlyUsedFile();

// Most recently used first, then most recently changed (then by path, so that the order is
// always the same); of the first `examined`, the ones outside noise, at most `delivered`.
QList<QUrl> ranked(
    QList<Hit> hits, const QHash<QString, qint64>& used, int examined, int delivered);

} // namespace FileHits
