#pragma once

#include "MCP/MCPRules.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <optional>

// "mcp-rules.json" as the hub reads it before every call: parsed once, and again only when the
// file on disk changes (another file, size, modification or change time). Safe to use from any
// thread; the lock is held for one check and, when the file changed, one read.
class MCPRulesFile {
public:
    struct State {
        MCPRules rules; // as MCPRules::load gives them
        std::optional<QString> problem; // why the file does not decode, in French
    };

    explicit MCPRulesFile(QString path);
    MCPRulesFile(const MCPRulesFile&) = delete;
    MCPRulesFile& operator=(const MCPRulesFile&) = delete;

    State current() const;
    MCPRules rules() const { return current().rules; }
    const QString& path() const { return m_path; }

private:
    struct Stamp {
        bool exists = false;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    Stamp stamp() const;

    QString m_path;
    QByteArray m_nativePath;
    mutable QMutex m_lock;
    mutable std::optional<Stamp> m_stamp;
    // A file changed within the last second may change again under the same times: it is read
    // again on every call until it has stood still that long.
    mutable bool m_settled = false;
    mutable State m_state;
};
