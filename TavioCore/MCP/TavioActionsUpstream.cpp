#include "MCP/TavioActionsUpstream.h"

#include "MCP/MCPTool.h"
#include "MCP/TavioActionMCP.h"

#include <algorithm>

using namespace Qt::StringLiterals;

TavioActionsUpstream::TavioActionsUpstream(Perform perform)
    : m_perform(std::move(perform))
{
}

QString TavioActionsUpstream::id() const
{
    return u"tavio"_s;
}

void TavioActionsUpstream::tools(ToolsDone done) const
{
    Tools tools;
    for (const TavioAction& action : TavioActionMCP::mcpCatalog())
        tools.append(TavioActionMCP::mcpTool(action));
    done(std::move(tools));
}

void TavioActionsUpstream::call(
    const QString& name, const QJsonObject& arguments, CallDone done) const
{
    const QList<TavioAction>& catalog = TavioActionMCP::mcpCatalog();
    const bool offered = std::any_of(catalog.cbegin(), catalog.cend(),
        [&](const TavioAction& action) { return action.name == name; });
    if (!offered)
        return done(MCPOutcome<QJsonObject>::failed(MCPUpstreamError::unknownTool(name)));

    QMap<QString, QString> texts;
    for (auto it = arguments.begin(); it != arguments.end(); ++it) {
        if (const auto text = mcpArgumentText(it.value()))
            texts.insert(it.key(), *text);
    }
    m_perform(name, texts, [done = std::move(done)](std::optional<QString> text) {
        // Nothing ran: an error result, so the call is not logged as having worked.
        if (!text)
            done(mcpText(u"Tavio n'est pas prêt."_s, true));
        else
            done(mcpText(*text));
    });
}
