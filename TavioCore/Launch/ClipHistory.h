#pragma once

#include "Launch/ClipEntry.h"

#include <QDateTime>
#include <QList>

// The rules that decide which clipboard entries stay: pure functions over lists.
namespace ClipHistory {

// The most unpinned entries an insertion keeps, the new one included.
inline constexpr int limit = 200;
// The most a history's values may weigh, in UTF-8 bytes: 16 MiB, so that "clipboard.json"
// stays small enough to save at each copy.
inline constexpr qsizetype maxBytes = 16 * 1024 * 1024;

// A list after a change, and the entries that left it (whose image files may have to go).
struct Change {
    QList<ClipEntry> list;
    QList<ClipEntry> dropped;
};

// Login-code links ("otpauth://", "otpauth-migration://"), which are never recorded.
bool isSecret(const QString& text);

// The entry first, inheriting the pin of an older entry with the same hash; older entries with
// that hash leave (dropped only when their value differs, so a shared image file stays);
// unpinned entries beyond the limit are dropped, pinned ones always stay where they were.
Change insert(const ClipEntry& entry, const QList<ClipEntry>& list, int limit = ClipHistory::limit);

// Pinned entries first, then the others, each in list order.
QList<ClipEntry> ordered(const QList<ClipEntry>& list);

// Drops the unpinned entries dated before now - maxAge seconds.
Change prune(const QList<ClipEntry>& list, double maxAge, const QDateTime& now);

// Drops unpinned entries, the oldest first (the end of the list), until the values weigh at
// most `most` bytes; pinned entries count but always stay.
Change bound(const QList<ClipEntry>& list, qsizetype most = ClipHistory::maxBytes);

} // namespace ClipHistory
