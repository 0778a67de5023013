#pragma once

#include "VunLinks/QuickLink.h"

#include <QList>
#include <QString>

// The quick links pinned to the notch, in pinning order, in "pinned-links.json". Two links are
// the same pin when their url texts are equal. Every call reads the file.
struct PinnedLinks {
    QString url; // the file's path

    // Tavio/pinned-links.json in the support folder.
    static PinnedLinks standard();

    // Empty for a missing, unreadable or undecodable file.
    QList<QuickLink> load() const;
    bool contains(const QuickLink& link) const;
    // Unpins every link with the link's url, or pins it at the end; true when pinned afterwards.
    // Refuses to write over a file that exists but cannot be decoded. Throws MessageFailure.
    bool toggle(const QuickLink& link) const;
};
