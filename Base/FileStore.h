#pragma once

#include "Base/Failure.h"

#include <QByteArray>
#include <QFileDevice>
#include <QMutex>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// The files a store owns, and the one discipline every store keeps: each read-modify-write
// under an advisory lock, a file that exists but cannot be read is never overwritten (a store
// either refuses to write or keeps the damaged copy under its own dated name), atomic writes
// with the file and then its folder synced, and the temporary files of a killed writer removed
// at the next write.
namespace FileStore {

constexpr QFileDevice::Permissions privateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions privateDir
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions publicFile
    = privateFile | QFileDevice::ReadGroup | QFileDevice::ReadOther;

struct Read {
    enum class State { Missing, Ok, Unreadable };
    State state = State::Missing;
    QByteArray bytes; // when Ok
    QString reason; // when Unreadable: why, in French
    bool ok() const { return state == State::Ok; }
};

// Reads a whole file. A missing file is Missing; one that exists but cannot be opened or read
// (a folder, no permission) is Unreadable with the reason. Takes no lock: a store's file is only
// ever replaced whole, so a reader sees one version or another.
Read read(const QString& path);

// Creates the folder and its missing parents with the given permissions (0700 by default).
// Throws MessageFailure in French when it cannot.
void makeDir(const QString& dir, QFileDevice::Permissions permissions = privateDir);

// Writes the whole file atomically: a temporary file beside it ("<name>.tmp-XXXXXX") gets the
// permissions before any byte, is written and synced, renamed over the file (through a symbolic
// link, to its target), and the folder is synced. Missing folders are created as 0700. For files
// that nothing else writes (a note, an image); a store's file goes through update(). Throws
// MessageFailure in French.
void writeAtomic(const QString& path, const QByteArray& bytes,
    QFileDevice::Permissions permissions = privateFile);

// The decoder a store uses to tell a readable file: nothing when the bytes decode, else why
// (in French) they do not.
using Validator = std::function<std::optional<QString>(const QByteArray&)>;

// The validator of a store whose decoder takes the bytes and a reason to fill, and gives
// nothing when the bytes do not decode.
template<typename Decode> Validator decodedBy(Decode decode)
{
    return [decode](const QByteArray& bytes) -> std::optional<QString> {
        QString reason;
        if (decode(bytes, &reason))
            return std::nullopt;
        return reason;
    };
}

// One store's file and how it keeps it.
struct Store {
    // What a write does to a file that exists and cannot be read or decoded.
    enum class Damaged {
        refuse, // nothing is written: the user's file stays as it is until repaired
        setAside, // the file is kept under its own dated name, then the new one is written
    };
    QString path;
    Validator problem = {}; // empty: every readable file decodes
    Damaged damaged = Damaged::refuse;
    QFileDevice::Permissions permissions = privateFile;
};

// The file as update() found it, under the lock.
struct Current {
    enum class State {
        Missing,
        Ok,
        Undecodable, // read, but the store's decoder refuses the bytes
        Unreadable, // cannot be read: a folder, a dangling link, no access…
    };
    State state = State::Missing;
    QByteArray bytes; // Ok and Undecodable
    QString reason; // Undecodable and Unreadable: why, in French
    bool ok() const { return state == State::Ok; }
    bool damaged() const { return state == State::Undecodable || state == State::Unreadable; }
};

// The refusal of a store that keeps its damaged file in place:
// "<file name> est illisible : rien n'a été modifié (<reason>)", with no final full stop (a
// store that shows one adds it).
class UnreadableFile : public MessageFailure {
public:
    UnreadableFile(QString fileName, QString reason);
    const QString& fileName() const { return m_fileName; }
    const QString& reason() const { return m_reason; }

private:
    QString m_fileName;
    QString m_reason;
};

// The new bytes of the file, or nothing to leave it as it is.
using Change = std::function<std::optional<QByteArray>(const Current&)>;

// The read-modify-write of a store, all under its lock (Lock): reads the file, hands it to
// change, and writes what change returns as writeAtomic does, after removing the temporary files
// that a killed writer of this file left. A dangling symbolic link counts as damaged. A damaged
// file with Damaged::refuse throws UnreadableFile before change is called. With
// Damaged::setAside, change sees it (and may salvage from its bytes); when change returns bytes,
// the damaged file is first kept as "<name>.illisible-<yyyyMMdd-HHmmss>" (UTC; "-2", "-3"… when
// that name is taken, so an earlier copy is never replaced) and a warning is logged.
// Returns where the damaged file now is, when it was set aside. Throws MessageFailure in French
// when the lock, the folder or the write fails; what change throws goes through, and nothing is
// written then.
std::optional<QString> update(const Store& store, const Change& change);

// update() giving the whole file.
std::optional<QString> write(const Store& store, const QByteArray& bytes);

// Deletes the file under its lock; a missing file is fine. A damaged file is not deleted: it
// is refused or set aside as update() does. Throws MessageFailure when the file stays.
std::optional<QString> remove(const Store& store);

// The exclusive advisory lock of one store's file: flock on "<file>.lock" beside it (0600, never
// removed, so that every writer locks the same file), held for the life of the object. Each Lock
// has its own open file, so two threads of one process exclude each other as two processes do;
// a thread that holds the lock must not take it again. Waits up to `wait` for another holder,
// then throws MessageFailure "<name> est occupé par un autre programme : rien n'a été modifié.";
// also throws when the lock file cannot be opened.
class Lock {
public:
    explicit Lock(const QString& path, std::chrono::milliseconds wait = std::chrono::seconds(10));
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    // "<path>.lock".
    static QString lockPath(const QString& path);

private:
    int m_fd = -1;
};

// A JSON Lines file that only grows: each append is one write at the end, under the file's lock
// so that a rewrite of the file under that lock (a trim) never loses it, and starts with a line
// feed when the file's last byte is not one, so that a line torn by a killed writer costs only
// itself. The file is opened at the first append and again only when the file at the path is
// another one (replaced or removed); an existing file is never truncated, a missing one is
// created (0600). Safe from any thread.
class LineLog {
public:
    explicit LineLog(QString path);
    ~LineLog();
    LineLog(const LineLog&) = delete;
    LineLog& operator=(const LineLog&) = delete;

    const QString& path() const { return m_path; }
    // Adds the line (without its line feed). Nothing when it is written, else why, in English
    // for the log: the file keeps its bytes and the line is lost.
    std::optional<QString> append(const QByteArray& line);

private:
    bool current() const;
    std::optional<QString> open();

    QString m_path;
    QByteArray m_nativePath;
    QMutex m_lock;
    int m_fd = -1;
    int m_lockFd = -1;
    quint64 m_device = 0;
    quint64 m_inode = 0;
};

} // namespace FileStore
