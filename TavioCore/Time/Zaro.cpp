#include "Time/Zaro.h"

#include <QDir>
#include <QStandardPaths>
#include <QUrl>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// The active window (the app's choice, else the first), its active tab, and that tab's
// terminal panes with a known folder, the focused one first.
constexpr char frontFolderQuery[]
    = "WITH w AS (SELECT id, active_tab_index FROM windows\n"
      "           WHERE id = COALESCE((SELECT active_window_id FROM app LIMIT 1), (SELECT MIN(id) "
      "FROM windows))),\n"
      "     tab AS (SELECT id FROM tabs WHERE window_id = (SELECT id FROM w) ORDER BY id\n"
      "             LIMIT 1 OFFSET (SELECT active_tab_index FROM w))\n"
      "SELECT tp.cwd FROM pane_nodes n\n"
      "JOIN pane_leaves l ON l.pane_node_id = n.id\n"
      "JOIN terminal_panes tp ON tp.id = n.id\n"
      "WHERE n.tab_id = (SELECT id FROM tab) AND tp.cwd IS NOT NULL\n"
      "ORDER BY l.is_focused DESC LIMIT 1";

// A read-only URI for the path: "?" or "#" in a folder name must not end the file name.
QByteArray readOnlyUri(const QString& path)
{
    return "file:" + QUrl::toPercentEncoding(QDir::cleanPath(path), "/") + "?mode=ro";
}

} // namespace

const QString& Zaro::stateDB()
{
    static const QString path
        = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/'
        + QLatin1String(bundleID) + u"/zaro.sqlite"_s;
    return path;
}

std::optional<QString> Zaro::frontFolder(const QString& db, int busyTimeoutMs)
{
    sqlite3* handle = nullptr;
    // Read-only and without SQLITE_OPEN_CREATE: a missing file stays missing.
    if (sqlite3_open_v2(
            readOnlyUri(db).constData(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
        != SQLITE_OK) {
        sqlite3_close(handle);
        return std::nullopt;
    }
    sqlite3_busy_timeout(handle, busyTimeoutMs);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, frontFolderQuery, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        sqlite3_close(handle);
        return std::nullopt;
    }
    std::optional<QString> folder;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        const int bytes = sqlite3_column_bytes(statement, 0);
        if (text && bytes > 0)
            folder = QString::fromUtf8(text, bytes);
    }
    sqlite3_finalize(statement);
    sqlite3_close(handle);
    return folder;
}
