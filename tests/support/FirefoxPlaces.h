#pragma once

#include <QString>

#include <sqlite3.h>

// A Firefox "places.sqlite" for tests, as Firefox keeps it while it runs: in WAL mode, locked
// exclusively, with the changes left in "places.sqlite-wal" (no checkpoint). It has the
// bookmark root and the five roots under it. Header only: a test that uses it links sqlite3.
class FirefoxPlaces {
public:
    // The roots' ids.
    static constexpr qint64 root = 1;
    static constexpr qint64 menu = 2;
    static constexpr qint64 toolbar = 3;
    static constexpr qint64 tags = 4;
    static constexpr qint64 unfiled = 5;
    static constexpr qint64 mobile = 6;

    explicit FirefoxPlaces(const QString& path)
    {
        sqlite3_open_v2(
            path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        exec("PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL;"
             "PRAGMA wal_autocheckpoint=0;"
             "CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR, "
             "title LONGVARCHAR, guid TEXT);"
             "CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER "
             "DEFAULT NULL, parent INTEGER, position INTEGER, title LONGVARCHAR, guid TEXT);");
        row(root, 2, 0, 0, 0, QString(), QStringLiteral("root________"));
        row(menu, 2, 0, root, 0, QStringLiteral("menu"), QStringLiteral("menu________"));
        row(toolbar, 2, 0, root, 1, QStringLiteral("toolbar"), QStringLiteral("toolbar_____"));
        row(tags, 2, 0, root, 2, QStringLiteral("tags"), QStringLiteral("tags________"));
        row(unfiled, 2, 0, root, 3, QStringLiteral("unfiled"), QStringLiteral("unfiled_____"));
        row(mobile, 2, 0, root, 4, QStringLiteral("mobile"), QStringLiteral("mobile______"));
    }
    ~FirefoxPlaces() { sqlite3_close(m_db); }
    FirefoxPlaces(const FirefoxPlaces&) = delete;
    FirefoxPlaces& operator=(const FirefoxPlaces&) = delete;

    void addFolder(qint64 id, qint64 parent, int position, const QString& title)
    {
        row(id, 2, 0, parent, position, title, QString());
    }
    // A bookmark and its place; a null title is stored as NULL.
    void addBookmark(qint64 parent, int position, const QString& title, const QString& url)
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(
            m_db, "INSERT INTO moz_places (url) VALUES (?1)", -1, &statement, nullptr);
        bind(statement, 1, url);
        sqlite3_step(statement);
        sqlite3_finalize(statement);
        row(m_nextID++, 1, sqlite3_last_insert_rowid(m_db), parent, position, title, QString());
    }
    void addSeparator(qint64 parent, int position)
    {
        row(m_nextID++, 3, 0, parent, position, QString(), QString());
    }
    // Holds a write transaction open, as Firefox may.
    void lock() { exec("BEGIN EXCLUSIVE"); }

private:
    void exec(const char* sql) { sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }
    static void bind(sqlite3_stmt* statement, int index, const QString& text)
    {
        if (text.isNull()) {
            sqlite3_bind_null(statement, index);
            return;
        }
        const QByteArray bytes = text.toUtf8();
        sqlite3_bind_text(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    void row(qint64 id, int type, qint64 fk, qint64 parent, int position, const QString& title,
        const QString& guid)
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(m_db,
            "INSERT INTO moz_bookmarks (id, type, fk, parent, position, title, guid) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
            -1, &statement, nullptr);
        sqlite3_bind_int64(statement, 1, id);
        sqlite3_bind_int(statement, 2, type);
        if (fk)
            sqlite3_bind_int64(statement, 3, fk);
        else
            sqlite3_bind_null(statement, 3);
        sqlite3_bind_int64(statement, 4, parent);
        sqlite3_bind_int(statement, 5, position);
        bind(statement, 6, title);
        bind(statement, 7, guid);
        sqlite3_step(statement);
        sqlite3_finalize(statement);
    }

    sqlite3* m_db = nullptr;
    qint64 m_nextID = 100;
};
