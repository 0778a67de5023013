#pragma once

#include "Platform/FileHits.h"

#include <atomic>
#include <optional>

// The file search without a desktop index: a bounded walk of the home folder. Symbolic links
// are never followed (nor listed), hidden folders and build or dependency folders are not
// entered, names are compared folded, kinds come from the MIME database's suffixes.
namespace HomeWalk {

struct Bounds {
    int entries = 250'000; // names looked at, at most
    int depth = 48; // folders below the home, at most
};

// The hits under home that pass the query, in no particular order; nothing when cancelled
// turns true meanwhile.
std::optional<QList<FileHits::Hit>> walk(const QString& home, const ParsedQuery& query,
    std::optional<qint64> since, const Bounds& bounds, const std::atomic_bool& cancelled);

} // namespace HomeWalk
