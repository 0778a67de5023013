#pragma once

#include "MCP/MCPAsk.h"
#include "MCP/MCPHub.h"
#include "MCP/MCPLog.h"
#include "MCP/MCPRules.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

class ActionPerformer;
class Clock;
class ConnectorAssistant;
class Defaults;
class HubClient;
class RunnerClient;
class MCPAssembly;
class MCPHTTPServer;
class MCPTokens;
class Pasteboard;
class SecretStore;
class Workspace;

// The application's one controller of the agent connector: whether the loopback MCP server
// runs and on which port, the hub with its four upstreams, one token per client in the keyring
// and the table the server finds clients in, and what the settings pane shows (status line,
// rules, tools, recent calls, session grants). Lives on the main thread, and so does its hub;
// the server serves its connections in a thread of its own and only reads the token table.
class Connector : public QObject {
    Q_OBJECT

public:
    static constexpr quint16 defaultPort = 47821;
    // The published call list; the log file keeps ten times as many lines across launches.
    static constexpr qsizetype logLimit = 200;
    static constexpr qsizetype fileLimit = 2000;

    // The backends, the hub's and the runner's clients and the clock must outlive the connector.
    Connector(SecretStore& secrets, Pasteboard& pasteboard, Workspace& workspace,
        Defaults& defaults, HubClient& hubClient, RunnerClient& runner, Clock& clock,
        QObject* parent = nullptr);
    ~Connector() override;

    // Once at launch: keeps both weakly, trims the call log file and shows its tail, then
    // starts the server when "mcp.on" is set.
    void attach(ActionPerformer* launcher, ConnectorAssistant* assistant);

    // (Re)starts the server on the effective port; the status line follows its listener.
    void start();
    // Stops and forgets the server: "Arrêté.".
    void stop();
    bool isRunning() const { return m_server != nullptr; }

    // "mcp.port" when within 1024…65535, else 47821.
    static quint16 effectivePort(const Defaults& defaults);
    quint16 port() const;
    // "http://127.0.0.1:<port>/mcp".
    QString url() const;

    const QString& status() const { return m_status; }
    // The in-memory copy of the rules file.
    const MCPRules& rules() const { return m_rules; }
    // Replaces the copy and tells the observers; save() writes it.
    void setRules(const MCPRules& rules);
    const QList<MCPToolInfo>& tools() const { return m_tools; }
    // The recent calls, oldest first, at most logLimit.
    const QList<MCPLogEntry>& log() const { return m_log; }
    // The session grants, sorted by client then tool.
    const QList<MCPGrant>& session() const { return m_session; }

    // The client names, ascending.
    QStringList clients() const;
    // Adds a client with no rules and saves; a name outside the rule, or one already there, is
    // ignored silently. No token is made here.
    void addClient(const QString& name);
    // Removes the client from the rules, its token from the keyring and its session grants,
    // saves, and reloads the tokens: its token stops working with the next request.
    void removeClient(const QString& name);
    // The client's token, made (and any older one replaced) when it has none or when fresh is
    // set. A new token revokes the client's session grants. Nothing, with the status line
    // saying so, when the keyring refuses it.
    std::optional<QString> token(const QString& client, bool fresh);
    // Puts a text on the clipboard marked as a secret, and confirms in the notch.
    void copy(const QString& text);
    // Rebuilds the token table from the keyring: one read per client of the rules.
    void reloadTokens();
    // Writes the rules; a failure goes to the status line. A file that cannot be read or
    // decoded is set aside under a dated name first, never written over.
    void save();

    // The stored decision of a client for an exposed tool, or for a whole upstream.
    std::optional<MCPDecision> ruleForTool(const QString& client, const QString& tool) const;
    std::optional<MCPDecision> ruleForUpstream(
        const QString& client, const QString& upstream) const;

    // The approval card's "always": an allow rule for the tool, written over the file as it is
    // now; nothing for a client not in it, or over a file that does not decode.
    void allowAlways(const QString& client, const QString& tool);
    void allowForSession(const MCPGrant& grant);
    void revokeSession(const MCPGrant& grant);
    // Reloads the rules from the file, then asks the hub for its tools afresh.
    void refreshTools();

    // Built on first use, kept for the life of the connector.
    MCPHub& hub();

    // Opens a link with the application set for its scheme; false when there is none.
    bool open(const QUrl& link);

Q_SIGNALS:
    // Anything the pane shows changed.
    void changed();

private:
    void setStatus(const QString& status);
    bool granted(const MCPGrant& grant) const;
    void revokeClient(const QString& client);
    void publishSession();
    void logged(const MCPLogEntry& entry);

    SecretStore& m_secrets;
    Pasteboard& m_pasteboard;
    Workspace& m_workspace;
    Defaults& m_defaults;
    Clock& m_clock;
    HubClient& m_hubClient;
    RunnerClient& m_runner;

    QString m_status;
    MCPRules m_rules;
    QList<MCPToolInfo> m_tools;
    QList<MCPLogEntry> m_log;
    QList<MCPGrant> m_session;

    // Read by the hub's session callback: one lock, held for one operation.
    mutable QMutex m_grantsLock;
    QSet<MCPGrant> m_grants;

    QPointer<ActionPerformer> m_launcher;
    QPointer<ConnectorAssistant> m_assistant;
    // Holds its own lock; the server's thread reads it for every request.
    std::shared_ptr<MCPTokens> m_tokens;
    std::unique_ptr<MCPAssembly> m_assembly;
    std::unique_ptr<MCPHTTPServer> m_server;
    // Which server a late listener report belongs to.
    quint64 m_serverGeneration = 0;
};
