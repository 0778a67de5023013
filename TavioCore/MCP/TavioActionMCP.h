#pragma once

#include "Actions/TavioAction.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

// The assistant's actions as offered to coding agents.
namespace TavioActionMCP {
// The ten actions declared read-only to agents.
const QSet<QString>& readOnlyNames();
// "presse_papiers", "chercher_fichiers", "fenetre": meaningful only in the launcher.
const QSet<QString>& launcherOnlyNames();
// The catalogue without the launcher-only actions, in catalogue order.
const QList<TavioAction>& mcpCatalog();
// name, description, inputSchema (the remote tool's input_schema) and annotations.readOnlyHint.
QJsonObject mcpTool(const TavioAction& action);
} // namespace TavioActionMCP
