#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

template<typename E> std::optional<E> fromString(const QString& raw);

// What a client may do with a tool or a whole upstream. Declared in menu order.
enum class MCPDecision { allow, ask, deny };

// The stored form: "allow", "ask", "deny".
QString toString(MCPDecision decision);
template<> std::optional<MCPDecision> fromString<MCPDecision>(const QString& raw);
// "Autoriser", "Demander", "Refuser".
QString title(MCPDecision decision);
QList<MCPDecision> allMCPDecisions();

// The rules file "mcp-rules.json": per client, decisions for upstreams and exposed tools.
struct MCPRules {
    struct Client {
        QMap<QString, MCPDecision> upstreams; // upstream id → decision
        QMap<QString, MCPDecision> tools; // exposed tool name ("zulk_projets") → decision
        bool operator==(const Client&) const = default;
    };

    QMap<QString, Client> clients;
    std::optional<qint64> askSeconds;

    bool operator==(const MCPRules&) const = default;

    // "claude-code", "codex" and "zulk-agent" with no rules: used when the file cannot be read.
    static MCPRules standard();
    // <support>/Tavio/mcp-rules.json.
    static QString url();

    // Never fails: an unreadable or missing file gives standard(), one that does not decode
    // gives no clients at all, so everything is denied until it is repaired.
    static MCPRules load(const QString& path);
    // Decodes the file's bytes; nothing when they are not a rules file.
    static std::optional<MCPRules> decode(const QByteArray& bytes);
    // The same, saying why (in French) when they are not.
    static std::optional<MCPRules> decode(const QByteArray& bytes, QString& why);
    // Why the bytes are not a rules file; nothing when they are. A store's validator.
    static std::optional<QString> problem(const QByteArray& bytes);
    // Pretty-printed, keys sorted, both maps of every client always written.
    QByteArray encode() const;
    // Creates the folder (0700) and replaces the file atomically (0600), after setting aside
    // under a dated name a file that does not decode. Throws MessageFailure.
    void save(const QString& path) const;
    // The file's rules changed under its lock: reads them (standard() for a missing file),
    // hands them to change, and writes them when change returns true. A file that exists but
    // does not decode or cannot be read is left as it is and change is not called: false then,
    // true otherwise. Throws MessageFailure when the lock or the write fails.
    static bool update(const QString& path, const std::function<bool(MCPRules&)>& change);

    // 60 s without askSeconds, else askSeconds clamped to 1…600.
    std::chrono::seconds askTimeout() const;
    // Unknown client: deny; then the tool's rule, the upstream's rule; read-only: allow; else ask.
    MCPDecision decision(
        const QString& client, const QString& tool, const QString& upstream, bool readOnly) const;

    // 1 to 32 of a-z, 0-9 and "-", not starting with "-": it ends up in a secret's account
    // name and in a shell line.
    static bool isValidClient(const QString& name);
    // 64 lowercase hexadecimal digits from the system's secure generator.
    static QString newToken();
};
