#pragma once

#include "Base/FileStore.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// One decided tool call, a line of "mcp-log.jsonl".
struct MCPLogEntry {
    QDateTime at; // when the call ended; written in whole UTC seconds
    QString client;
    QString tool; // exposed name
    QString decision; // "allow", "session", "ask:yes", "ask:no", "ask:timeout" or "deny"
    bool ok = false;
    qint64 ms = 0;
    std::optional<QString> error;

    bool operator==(const MCPLogEntry&) const = default;

    // The French title of the decision; unknown values read as a refusal by rule.
    QString decisionTitle() const;
    // One compact JSON object, no line feed.
    QByteArray toJsonLine() const;
    // Nothing for bad JSON, a missing or mistyped member, or a date that is not whole seconds.
    static std::optional<MCPLogEntry> fromJsonLine(const QByteArray& line);
};

// The call log file, JSON Lines; never loses earlier lines. Its copies share one open file for
// their appends (FileStore::LineLog), opened at the first and again only when the file at the
// path is another one.
class MCPLogStore {
public:
    explicit MCPLogStore(QString url);
    // <support>/Tavio/mcp-log.jsonl.
    static MCPLogStore standard();

    const QString& url() const { return m_url; }

    // Adds one line at the end of the file with one write, on a line of its own even after a
    // torn last line, creating the file (0600) only when it is missing. A file that exists but
    // cannot be opened keeps its bytes; the line is lost, with a warning. Safe from any thread.
    void append(const MCPLogEntry& entry) const;
    // At most the last n entries, oldest first; lines that do not decode are skipped.
    QList<MCPLogEntry> load(qsizetype last) const;
    // Keeps the newest `keep` lines, replacing the file atomically after reading it whole, under
    // the lock its appends take; a file already short enough is not rewritten. Never fails
    // visibly.
    void trim(qsizetype keep) const;

private:
    QString m_url;
    std::shared_ptr<FileStore::LineLog> m_appender;
};
