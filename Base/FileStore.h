#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <functional>
#include <optional>

// The files a store owns: atomic writes with permissions, and the one rule every store keeps,
// never to overwrite a file that exists but cannot be read.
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
// (a folder, no permission) is Unreadable with the reason.
Read read(const QString& path);

// Creates the folder and its missing parents with the given permissions (0700 by default).
// Throws MessageFailure in French when it cannot.
void makeDir(const QString& dir, QFileDevice::Permissions permissions = privateDir);

// Writes the whole file atomically (a temporary file renamed over it), creating missing parent
// folders as 0700, and leaves it with the given permissions. Throws MessageFailure in French.
void writeAtomic(const QString& path, const QByteArray& bytes,
    QFileDevice::Permissions permissions = privateFile);

// The decoder a store uses to tell a readable file: nothing when the bytes decode, else why
// (in French) they do not.
using Validator = std::function<std::optional<QString>(const QByteArray&)>;

// writeAtomic, unless the file exists and cannot be read or does not pass the validator: then
// nothing is written and a MessageFailure is thrown with the text
// "<file name> est illisible : rien n'a été modifié (<reason>)", the file name being the last
// component of the path; the text has no final full stop (a store that shows one adds it).
void writeGuarded(const QString& path, const QByteArray& bytes, const Validator& isReadable,
    QFileDevice::Permissions permissions = privateFile);

} // namespace FileStore
