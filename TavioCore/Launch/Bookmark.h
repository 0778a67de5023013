#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// A browser bookmark.
struct Bookmark {
    QString title; // the address itself when the browser gives no name
    QString url; // as stored; always an http or https address
    // The enclosing folders, outermost first, joined by " › "; empty directly in a root or in a
    // system folder (bookmarks bar, menu).
    QString folder;

    friend bool operator==(const Bookmark&, const Bookmark&) = default;
};

// Whether a stored address may be listed and opened: its scheme is http or https (any case).
// "javascript:", "chrome://", "place:" and "httpx:" are not.
bool isWebAddress(const QString& url);

// A Chromium-family "Bookmarks" JSON file (Chrome, Chromium, Brave, Edge). Never fails: what
// cannot be read gives fewer bookmarks.
QList<Bookmark> parseChromiumBookmarks(const QByteArray& data);

// Safari's "Bookmarks.plist", binary or XML; the reading list is left out. Never fails.
QList<Bookmark> parseSafariBookmarks(const QByteArray& data);

// Firefox's bookmarks in a profile's "places.sqlite". Firefox keeps the database locked and
// its latest changes in "places.sqlite-wal", so both are copied into a private 0700 folder
// (under $XDG_RUNTIME_DIR) and the copy is opened read-only: nothing waits on Firefox's lock and
// nothing is created beside its files. Tags are left out; the roots' names never enter the
// folder path. Nothing when the database cannot be copied or read.
std::optional<QList<Bookmark>> readFirefoxBookmarks(const QString& places);
