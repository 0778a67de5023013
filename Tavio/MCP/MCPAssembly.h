#pragma once

#include "MCP/HTTPUpstream.h"
#include "MCP/MCPHub.h"
#include "MCP/TavioActionsUpstream.h"
#include "MCP/VunAppsUpstream.h"
#include "MCP/ZulkUpstream.h"

#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class MCPHTTPServer;
class MCPRulesFile;
class MCPTokens;

// The connector's hub as the application and the development mode both build it: the upstreams
// in their one order (tavio, orbeline, zulk, vun), the rules read from their file when it
// changes, each decided call appended to the log file (a refusal that a damaged rules file
// caused says so in its error), and servers around that hub that find their clients in a token
// table. The hub lives in the thread that makes the assembly.
class MCPAssembly {
public:
    struct Zulk {
        RunnerClient* runner; // never null; it must outlive the assembly
        ZulkUpstream::Key key = {}; // none: the runner's key file
    };

    struct Parts {
        TavioActionsUpstream::Perform perform;
        std::optional<HTTPUpstream::Endpoint> orbeline; // none: no "orbeline" upstream
        std::optional<Zulk> zulk; // none: no "zulk" upstream
        VunAppsUpstream::Open open;
        QString rulesPath; // mcp-rules.json
        QString logPath; // mcp-log.jsonl
        MCPHub::Confirm confirm;
        MCPHub::Session session = MCPHub::noSession;
        // Told of each entry once it is in the log file.
        MCPHub::Log logged = {};
        // Told, before logged, of each refusal that a damaged rules file caused.
        MCPHub::Log refusedByDamagedRules = {};
    };

    // The error of a refusal that a damaged rules file caused: why the file does not read.
    static QString damagedRules(const QString& why);

    // The hub times its asks and its log entries with the clock.
    MCPAssembly(Parts parts, Clock& clock);
    ~MCPAssembly();
    MCPAssembly(const MCPAssembly&) = delete;
    MCPAssembly& operator=(const MCPAssembly&) = delete;

    MCPHub& hub() { return *m_hub; }
    // A server on the hub, not yet listening (port 0: the system's choice). A request's bearer
    // token is looked up in the table, and nowhere else.
    std::unique_ptr<MCPHTTPServer> server(quint16 port, std::shared_ptr<const MCPTokens> tokens);

private:
    std::shared_ptr<MCPRulesFile> m_rules;
    std::unique_ptr<MCPHub> m_hub;
};
