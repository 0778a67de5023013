#pragma once

#include "Tools/ScriptRun.h"

#include <QList>
#include <QString>

// The log of finished script runs, newest first: "script-runs.json", compact JSON.
class ScriptRunLog {
public:
    explicit ScriptRunLog(QString url)
        : m_url(std::move(url))
    {
    }
    // The log in the support folder, resolved at each call.
    static ScriptRunLog standard();

    QString url() const { return m_url; }

    // The entries that decode; empty when the file is missing, unreadable or not a list.
    QList<ScriptRun> load() const;
    // Puts the entry first and keeps the first keep entries, under the file's lock. A file that
    // does not decode whole is set aside under a dated name and its good entries are kept.
    // Throws MessageFailure when the folder or the file cannot be written.
    void append(const ScriptRun& entry, qsizetype keep) const;
    // Deletes the file (a damaged one is set aside instead); failures are ignored.
    void clear() const;

private:
    QString m_url;
};
