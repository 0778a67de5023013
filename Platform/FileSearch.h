#pragma once

#include "Launch/Query.h"

#include <QList>
#include <QUrl>

#include <functional>

// The launcher's file lookups: one search at a time over the user's home, most recently used
// first, noise left out, at most 8 files.
class FileSearch {
public:
    using Done = std::function<void(const QList<QUrl>&)>;

    // Hits looked at, in order, and files handed over.
    static constexpr int examined = 300;
    static constexpr int delivered = 8;

    virtual ~FileSearch() = default;

    // Starts a search, replacing the one in progress, whose results are then never delivered.
    // done runs once on the GUI thread: at once, inside run, for a query without terms or
    // filters; later otherwise, unless another run or stop() comes first.
    virtual void run(const ParsedQuery& query, Done done) = 0;
    // Stops the search in progress, if any; its done never runs.
    virtual void stop() = 0;
};

// Lists the documents, desktop and downloads folders once per process, in the background, the
// first time a file search starts.
namespace FolderAccess {
// True for the call that started the listing, false for every later one.
bool prime();
} // namespace FolderAccess
