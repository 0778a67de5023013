#pragma once

#include "Launch/ClipEntry.h"

#include <QList>
#include <QString>

// "clipboard.json", the clipboard history as one compact JSON array, and the "Clipboard" folder
// of its images beside it. The history is not precious enough to refuse work for: a file that
// cannot be read loads as empty. It is kept all the same: the next save sets it aside first
// under a dated name ("clipboard.json.illisible-<date>"), so that pinned entries can still be
// recovered by hand.
struct ClipStore {
    QString url; // the JSON file's path

    // Tavio/clipboard.json in the support folder.
    static ClipStore standard();

    // The "Clipboard" folder beside the file.
    QString imageFolder() const;

    // The entries in file order; empty for a missing file and for any file that does not read
    // whole (one bad record spoils it all). Never fails.
    QList<ClipEntry> load() const;
    // Writes the list atomically (0600, folders 0700), after setting aside a file that exists
    // but does not read. Throws MessageFailure in French.
    void save(const QList<ClipEntry>& entries) const;
    // Removes the file and the image folder; a file that does not read is set aside instead of
    // deleted. Errors are ignored.
    void remove() const;
};
