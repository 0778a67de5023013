#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The headless development server: the MCP endpoint served from a folder of its own
// (tokens.json, mcp-rules.json, mcp-log.jsonl), with no window, secret store or support folder.
namespace MCPDev {

// The arguments after "--mcp-dev": <port> <dir>. Never returns: exits 64 on a usage error,
// 1 when the server cannot be made, else serves until the process is killed.
[[noreturn]] void run(const QStringList& arguments);

// 0 to 65535 in decimal, an optional leading "+"; nothing otherwise.
std::optional<quint16> parsePort(const QString& text);
// [(key: "a", value: "1"), …] sorted by key, each text quoted with escapes.
QString argumentsText(const QMap<QString, QString>& arguments);
// A text between double quotes with \", \', \\, \0, \t, \n, \r and \u{…} for other controls.
QString quoted(const QString& text);
// tokens.json as (token, client) pairs by client name; none unless it is one JSON object. An
// entry whose token is not a text, or is empty, is left out.
QList<QPair<QString, QString>> readTokens(const QString& path);
// The same, adding a French line to problems for each entry left out and for a file that
// exists but is not one JSON object.
QList<QPair<QString, QString>> readTokens(const QString& path, QStringList& problems);

} // namespace MCPDev
