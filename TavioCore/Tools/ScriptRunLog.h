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

    // The entries; empty when the file is missing, unreadable or any entry does not decode.
    QList<ScriptRun> load() const;
    // Puts the entry first and keeps the first keep entries. A file that does not decode is
    // replaced. Throws MessageFailure when the folder or the file cannot be written.
    void append(const ScriptRun& entry, qsizetype keep) const;
    // Deletes the file; failures are ignored.
    void clear() const;

private:
    QString m_url;
};
