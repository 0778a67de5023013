#pragma once

#include "Launch/Bookmark.h"

#include <QDateTime>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

class Workspace;

// The browsers' bookmarks for the launcher: Chrome, Chromium, Brave and Edge under
// $XDG_CONFIG_HOME (each "Default" and "Profile …" folder), Firefox's profiles in the order of
// its profiles.ini, and Safari's property list where one is found. One list, each address once
// (the first source wins), with a folded search key. The files and their dates are looked at
// again on the first search after recheck() (the launcher calls it as it opens), not on every
// keystroke; a file is parsed again only when its date changed (Firefox's: the later of the
// database's and its write-ahead log's), and the list is merged again only then. One that cannot
// be read after a change keeps its previous bookmarks. Nothing is written to the browsers'
// files. GUI thread only.
class BrowserBookmarks {
public:
    struct Item {
        Bookmark bookmark;
        QString browser; // "Chrome", "Chromium", "Brave", "Edge", "Firefox", "Safari"
        QString desktopID; // the browser's application, which opens the bookmark
        QString key; // fold(title + " " + url + " " + folder)
    };

    // A bookmarks file and the browser it belongs to.
    struct Source {
        enum class Reader { chromium, firefox, safari };
        QString path;
        QString browser;
        QString desktopID;
        Reader reader = Reader::chromium;
    };

    explicit BrowserBookmarks(Workspace& workspace);

    // The files to read, in order; built afresh on every call.
    QList<Source> sources() const;
    // The first `limit` items (all for a negative limit) whose key holds every term (plain
    // substrings: the caller folds them), in list order; every item for no term.
    QList<Item> search(const QStringList& terms, qsizetype limit = -1);
    // The next search looks at the files and their dates again.
    void recheck() { m_checked = false; }
    // The browser's icon from its desktop entry; a null icon when none is found (asked again
    // next time).
    QIcon icon(const QString& desktopID);
    // Opens the bookmark with its browser, or with the default browser when that one is not
    // installed or cannot be started.
    void open(const Item& item);
    // Whether Safari's bookmarks file cannot be read (a missing file counts).
    bool safariBlocked() const;

private:
    struct Cached {
        QDateTime date;
        QList<Item> items;
    };
    // Reads what changed since the last look and merges the list again when anything did.
    void update();

    Workspace& m_workspace;
    QHash<QString, Cached> m_cache;
    QList<Item> m_merged; // each address once, in the sources' order
    QStringList m_mergedFrom; // the sources' paths, in order, when m_merged was built
    bool m_checked = false;
    QHash<QString, QIcon> m_icons;
};
