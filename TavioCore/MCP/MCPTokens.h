#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>

#include <optional>

// The table the MCP server asks for the client of a bearer token. Safe to use from any thread;
// the lock is held for one replace or one lookup. Tokens are never logged.
class MCPTokens {
public:
    // (token, client) in the order the clients are met.
    using Pair = QPair<QString, QString>;

    MCPTokens() = default;
    explicit MCPTokens(const QList<Pair>& pairs);
    MCPTokens(const MCPTokens&) = delete;
    MCPTokens& operator=(const MCPTokens&) = delete;

    // Replaces the table. When two clients hold the same token the first one keeps it; an empty
    // token is never entered, so an empty bearer cannot match.
    void replace(const QList<Pair>& pairs);
    // The client holding exactly this token. Every entry is compared in full, whatever matched
    // before, so the time taken says nothing about the tokens held.
    std::optional<QString> client(const QString& token) const;
    qsizetype count() const;

private:
    struct Entry {
        QByteArray token;
        QString client;
    };
    mutable QMutex m_lock;
    QList<Entry> m_entries;
};
