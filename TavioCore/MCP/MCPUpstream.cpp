#include "MCP/MCPUpstream.h"

using namespace Qt::StringLiterals;

QString MCPUpstreamError::description() const
{
    switch (m_case) {
    case Case::notConnected:
        return m_text + u" n'est pas connecté."_s;
    case Case::http:
        return u"le serveur a répondu "_s + QString::number(m_status);
    case Case::rpc:
        return u"le serveur a refusé : "_s + m_text;
    case Case::unknownTool:
        return u"outil inconnu : "_s + m_text;
    case Case::badResponse:
        break;
    }
    return u"réponse illisible"_s;
}
