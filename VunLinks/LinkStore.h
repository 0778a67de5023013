#pragma once

#include "VunLinks/QuickLink.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// The quick-link file, a JSON array of links. Every operation reads the file anew; nothing is
// kept in memory. Each change reads and writes the file under its lock, so that two writers
// never lose each other's links. A file that exists but cannot be read or parsed is never
// overwritten.
class LinkStore {
public:
    struct MergeResult {
        int added = 0;
        int skipped = 0;
    };
    // A merge of link files: what was added and skipped, and the names of the files that could
    // not be read.
    struct ImportResult {
        int added = 0;
        int skipped = 0;
        QStringList failed;
    };

    explicit LinkStore(QString path);
    // "links.json" in the "Tavio" folder of $XDG_DATA_HOME (~/.local/share); TAVIO_SUPPORT_DIR
    // does not move it.
    static LinkStore standard();
    // What a new file holds: the work hub.
    static QList<QuickLink> defaultLinks();

    QString path() const { return m_path; }
    QUrl url() const { return QUrl::fromLocalFile(m_path); }

    // The links; a missing file is created with the default links, which are returned; a file
    // that cannot be read or parsed gives none and is left as it is. Never throws.
    QList<QuickLink> load() const;
    // The links; none when the file is missing; throws LinkFailure when it cannot be read or
    // parsed.
    QList<QuickLink> loadStrict() const;
    // Writes the whole list atomically, making the folder; throws LinkFailure.
    void save(const QList<QuickLink>& links) const;
    // Writes the list only when there is no file: true when written, false when a file (even
    // one that cannot be read) is there. Throws LinkFailure when the write fails.
    bool create(const QList<QuickLink>& links) const;
    // Appends the links whose lowercased url is neither stored nor earlier in the batch.
    MergeResult merge(const QList<QuickLink>& links) const;
    // Merges the quick links of each exported file in turn; a file that cannot be read, or whose
    // merge fails, is named in the result and the others go on.
    ImportResult importFiles(const QStringList& paths) const;
    // Replaces the first link with the old one's name and url (app not compared), or appends.
    void replace(const QuickLink& old, const QuickLink& with) const;
    // Drops every link with this name and url.
    void remove(const QString& name, const QString& url) const;

private:
    QString m_path;
};
