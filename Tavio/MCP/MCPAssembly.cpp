#include "Tavio/MCP/MCPAssembly.h"

#include "MCP/MCPHTTPServer.h"
#include "MCP/MCPLog.h"
#include "MCP/MCPRules.h"
#include "MCP/MCPTokens.h"

using namespace Qt::StringLiterals;

MCPAssembly::MCPAssembly(Parts parts)
{
    MCPHub::Upstreams upstreams;
    upstreams.append(std::make_shared<TavioActionsUpstream>(std::move(parts.perform)));
    if (parts.orbeline)
        upstreams.append(std::make_shared<HTTPUpstream>(u"orbeline"_s, std::move(*parts.orbeline)));
    if (parts.zulk)
        upstreams.append(std::make_shared<ZulkUpstream>(
            parts.zulk->base, std::move(parts.zulk->key), ZulkUpstream::urlSession()));
    upstreams.append(std::make_shared<VunAppsUpstream>(std::move(parts.open)));

    const MCPLogStore log(parts.logPath);
    m_hub = std::make_unique<MCPHub>(
        upstreams, [path = parts.rulesPath] { return MCPRules::load(path); },
        std::move(parts.confirm), std::move(parts.session),
        [log, logged = std::move(parts.logged)](const MCPLogEntry& entry) {
            log.append(entry);
            if (logged)
                logged(entry);
        });
}

MCPAssembly::~MCPAssembly() = default;

std::unique_ptr<MCPHTTPServer> MCPAssembly::server(
    quint16 port, std::shared_ptr<const MCPTokens> tokens)
{
    return std::make_unique<MCPHTTPServer>(port, *m_hub,
        [tokens = std::move(tokens)](const QString& token) { return tokens->client(token); });
}
