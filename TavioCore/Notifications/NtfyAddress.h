#pragma once

#include <QList>
#include <QPair>
#include <QString>

class Defaults;

// Where an ntfy server's address moved and where its resume cursor is kept: what "sources.json"
// needs to carry a renamed server over, below the stream itself (Sources/Ntfy).
namespace Ntfy {

// Prefix of the user-defaults key under which each server's resume cursor is stored.
inline constexpr char cursorPrefix[] = "ntfy.cursor.";

// Retired ntfy hosts and the host that replaced each, in order.
const QList<QPair<QString, QString>>& renamedHosts();

// The server address with a retired host replaced by its new host; the address unchanged when
// its host was not renamed or it does not parse.
QString renamed(const QString& server);

// The key of the server's cursor in the defaults. The first time a key is asked for and holds
// nothing, the newest cursor saved under the server's earlier addresses is copied to it.
QString cursorKey(const QString& server, Defaults& defaults);

} // namespace Ntfy
