#include "Launch/Bookmark.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int bookmarkType = 1;
constexpr int folderType = 2;

// Every bookmark and folder with its place's address; the types are bound, never written in.
constexpr char rowsQuery[]
    = "SELECT b.id, b.parent, b.type, b.title, b.guid, p.url FROM moz_bookmarks b "
      "LEFT JOIN moz_places p ON p.id = b.fk WHERE b.type IN (?1, ?2) "
      "ORDER BY b.parent, b.position, b.id";

// The root of the tags' folders, which hold a copy of each tagged bookmark.
const QString tagsRoot = u"tags________"_s;

struct Row {
    qint64 id = 0;
    int type = 0;
    QString title;
    QString guid;
    QString url;
};

QString text(sqlite3_stmt* statement, int column)
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(statement, column)) : QString();
}

struct Database {
    sqlite3* handle = nullptr;
    sqlite3_stmt* statement = nullptr;
    ~Database()
    {
        sqlite3_finalize(statement);
        sqlite3_close(handle);
    }
};

void walk(const QHash<qint64, QList<Row>>& children, qint64 parent, const QStringList& path,
    QList<Bookmark>& out)
{
    for (const Row& row : children.value(parent)) {
        if (row.type == bookmarkType) {
            if (isWebAddress(row.url))
                out.append(
                    { row.title.isEmpty() ? row.url : row.title, row.url, path.join(u" › "_s) });
        } else if (row.type == folderType) {
            walk(children, row.id, path + QStringList { row.title }, out);
        }
    }
}

// Copies the database and its write-ahead log (when there is one) into the folder.
bool copyInto(const QString& places, const QString& folder)
{
    const QString copy = folder + u"/places.sqlite"_s;
    if (!QFile::copy(places, copy))
        return false;
    const QString wal = places + u"-wal"_s;
    return !QFile::exists(wal) || QFile::copy(wal, copy + u"-wal"_s);
}

} // namespace

std::optional<QList<Bookmark>> readFirefoxBookmarks(const QString& places)
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // QTemporaryDir makes its folder 0700 and removes it with the copies.
    QTemporaryDir scratch(
        (runtime.isEmpty() ? QDir::tempPath() : runtime) + u"/tavio-places-XXXXXX"_s);
    if (!scratch.isValid() || !copyInto(places, scratch.path()))
        return std::nullopt;

    Database db;
    const QByteArray uri
        = "file:" + QUrl::toPercentEncoding(scratch.path() + u"/places.sqlite"_s, "/") + "?mode=ro";
    if (sqlite3_open_v2(
            uri.constData(), &db.handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
            != SQLITE_OK
        || sqlite3_prepare_v2(db.handle, rowsQuery, -1, &db.statement, nullptr) != SQLITE_OK)
        return std::nullopt;
    sqlite3_bind_int(db.statement, 1, bookmarkType);
    sqlite3_bind_int(db.statement, 2, folderType);

    QHash<qint64, QList<Row>> children;
    QList<qint64> parentless;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(db.statement)) == SQLITE_ROW) {
        Row row { sqlite3_column_int64(db.statement, 0), sqlite3_column_int(db.statement, 2),
            text(db.statement, 3), text(db.statement, 4), text(db.statement, 5) };
        const qint64 parent = sqlite3_column_int64(db.statement, 1);
        if (parent == 0)
            parentless.append(row.id);
        children[parent].append(std::move(row));
    }
    if (step != SQLITE_DONE)
        return std::nullopt;

    // The root's children are the roots (menu, toolbar, unfiled, mobile): walked without their
    // names, the tags' root not at all.
    QList<Bookmark> out;
    for (const qint64 root : std::as_const(parentless))
        for (const Row& top : children.value(root))
            if (top.type == folderType && top.guid != tagsRoot)
                walk(children, top.id, {}, out);
    return out;
}
