#pragma once

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

// Builds state databases of the Zaro terminal for tests and benchmarks: its tables, and rows
// given as SQL. Header-only, so a benchmark can use it without the test library.
namespace ZaroDatabase {

inline constexpr char schema[]
    = "CREATE TABLE app (active_window_id INTEGER);\n"
      "CREATE TABLE windows (id INTEGER PRIMARY KEY, active_tab_index INTEGER NOT NULL);\n"
      "CREATE TABLE tabs (id INTEGER PRIMARY KEY, window_id INTEGER NOT NULL);\n"
      "CREATE TABLE pane_nodes (id INTEGER PRIMARY KEY, tab_id INTEGER NOT NULL);\n"
      "CREATE TABLE pane_leaves (pane_node_id INTEGER NOT NULL, is_focused INTEGER NOT NULL);\n"
      "CREATE TABLE terminal_panes (id INTEGER PRIMARY KEY, cwd TEXT);\n";

// Opens (creating) the file for writing; nothing on failure.
inline sqlite3* openForWriting(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(
            path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

inline bool exec(sqlite3* db, const QByteArray& sql)
{
    return sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Writes the SQL into the file and closes it.
inline bool write(const QString& path, const QByteArray& sql)
{
    sqlite3* db = openForWriting(path);
    if (!db)
        return false;
    const bool ok = exec(db, sql);
    sqlite3_close(db);
    return ok;
}

// A window of `tabs` tabs, each with a focused and an unfocused terminal pane, the tab at
// `activeTab` active: its focused pane's folder is "/home/nilo/projets/tab-<activeTab>".
inline QByteArray manyTabs(int tabs, int activeTab)
{
    QByteArray sql = schema;
    sql += "BEGIN;\nINSERT INTO app VALUES (1);\n";
    sql += "INSERT INTO windows VALUES (1, " + QByteArray::number(activeTab) + ");\n";
    for (int t = 0; t < tabs; ++t) {
        const QByteArray tab = QByteArray::number(t + 1);
        const QByteArray focused = QByteArray::number(2 * t + 1);
        const QByteArray other = QByteArray::number(2 * t + 2);
        sql += "INSERT INTO tabs VALUES (" + tab + ", 1);\n";
        sql += "INSERT INTO pane_nodes VALUES (" + other + ", " + tab + "), (" + focused + ", "
            + tab + ");\n";
        sql += "INSERT INTO pane_leaves VALUES (" + other + ", 0), (" + focused + ", 1);\n";
        sql += "INSERT INTO terminal_panes VALUES (" + other + ", '/home/nilo/autre-"
            + QByteArray::number(t) + "'), (" + focused + ", '/home/nilo/projets/tab-"
            + QByteArray::number(t) + "');\n";
    }
    sql += "COMMIT;\n";
    return sql;
}

} // namespace ZaroDatabase
