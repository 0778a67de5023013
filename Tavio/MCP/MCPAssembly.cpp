/*
 * Wires the upstreams, the rules file, the log file and the caller's callbacks into one hub, then
 * makes HTTP servers on it. Each log entry passes through one callback here, which completes it,
 * writes it and then tells the caller.
 */
#include "Tavio/MCP/MCPAssembly.h"

#include "MCP/MCPHTTPServer.h"
#include "MCP/MCPLog.h"
#include "MCP/MCPRules.h"
#include "MCP/MCPRulesFile.h"
#include "MCP/MCPTokens.h"

using namespace Qt::StringLiterals;

MCPAssembly::MCPAssembly(Parts parts, Clock& clock)
{
    MCPHub::Upstreams upstreams;
    upstreams.append(std::make_shared<TavioActionsUpstream>(std::move(parts.perform)));
    if (parts.orbeline)
        upstreams.append(std::make_shared<HTTPUpstream>(u"orbeline"_s, std::move(*parts.orbeline)));
    if (parts.zulk)
        upstreams.append(
            std::make_shared<ZulkUpstream>(*parts.zulk->runner, std::move(parts.zulk->key)));
    upstreams.append(std::make_shared<VunAppsUpstream>(std::move(parts.open)));

    // Read again only when the file changes; its parse is kept meanwhile.
    m_rules = std::make_shared<MCPRulesFile>(parts.rulesPath);
    const MCPLogStore log(parts.logPath);
    // Both callbacks share the same rules object, so the one that explains a refusal and the one
    // that decides it look at the same file.
    m_hub = std::make_unique<MCPHub>(
        upstreams, [rules = m_rules] { return rules->rules(); }, std::move(parts.confirm), clock,
        std::move(parts.session),
        [log, rules = m_rules, logged = std::move(parts.logged),
            refused = std::move(parts.refusedByDamagedRules)](const MCPLogEntry& entry) {
            // A copy, since the entry is const. The reason is filled in before the append, so the
            // file and both callbacks get the same text. An error already present is kept.
            MCPLogEntry written = entry;
            // A damaged rules file refuses everything: each refusal says why.
            if (written.decision == u"deny" && !written.error) {
                if (const auto problem = rules->current().problem) {
                    written.error = damagedRules(*problem);
                    if (refused)
                        refused(written);
                }
            }
            log.append(written);
            if (logged)
                logged(written);
        });
}

QString MCPAssembly::damagedRules(const QString& why)
{
    return u"mcp-rules.json est illisible : Tavio refuse tout (%1)."_s.arg(why);
}

MCPAssembly::~MCPAssembly() = default;

// The caller owns the server, which works on this assembly's hub by reference and so must go
// before the assembly does.
std::unique_ptr<MCPHTTPServer> MCPAssembly::server(
    quint16 port, std::shared_ptr<const MCPTokens> tokens)
{
    return std::make_unique<MCPHTTPServer>(port, *m_hub,
        [tokens = std::move(tokens)](const QString& token) { return tokens->client(token); });
}
