#include "Base/FileStore.h"

#include "Base/Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace {

QString openReason(QFileDevice::FileError error)
{
    switch (error) {
    case QFileDevice::PermissionsError:
        return QStringLiteral("accès refusé");
    case QFileDevice::ReadError:
        return QStringLiteral("erreur de lecture");
    default:
        return QStringLiteral("ouverture impossible");
    }
}

} // namespace

namespace FileStore {

Read read(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    if (info.isDir())
        return { Read::State::Unreadable, {}, QStringLiteral("c'est un dossier") };
    // A pipe or a device would block or never end: only regular files are read.
    if (!info.isFile())
        return { Read::State::Unreadable, {}, QStringLiteral("ce n'est pas un fichier ordinaire") };

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Gone between the check and the open: nothing to protect.
        if (!QFileInfo::exists(path))
            return {};
        return { Read::State::Unreadable, {}, openReason(file.error()) };
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return { Read::State::Unreadable, {}, QStringLiteral("erreur de lecture") };
    return { Read::State::Ok, std::move(bytes), {} };
}

void makeDir(const QString& dir, QFileDevice::Permissions permissions)
{
    const QString target = QDir::cleanPath(QDir(dir).absolutePath());
    // The folders to create, outermost first; the ones that exist keep their permissions.
    QStringList missing;
    for (QString current = target; !QFileInfo::exists(current);) {
        missing.prepend(current);
        const QString parent = QFileInfo(current).path();
        if (parent == current)
            break;
        current = parent;
    }
    for (const QString& folder : std::as_const(missing)) {
        if (!QDir().mkdir(folder) && !QFileInfo(folder).isDir())
            throw MessageFailure(QStringLiteral("Impossible de créer le dossier %1.").arg(folder));
        // mkdir's mode goes through the umask: set the asked permissions exactly.
        QFile::setPermissions(folder, permissions);
    }
    if (!QFileInfo(target).isDir())
        throw MessageFailure(QStringLiteral("%1 existe déjà et n'est pas un dossier.").arg(target));
}

void writeAtomic(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions)
{
    makeDir(QFileInfo(path).absolutePath());
    const QString failed = QStringLiteral("Impossible d'écrire %1.").arg(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw MessageFailure(failed);
    // Set on the temporary file before any byte is in it, so the data is never more exposed.
    if (!file.setPermissions(permissions) || file.write(bytes) != bytes.size()) {
        file.cancelWriting(); // the destructor then removes the temporary file
        throw MessageFailure(failed);
    }
    if (!file.commit())
        throw MessageFailure(failed);
}

void writeGuarded(const QString& path, const QByteArray& bytes, const Validator& isReadable,
    QFileDevice::Permissions permissions)
{
    const Read current = read(path);
    std::optional<QString> reason;
    if (current.state == Read::State::Unreadable)
        reason = current.reason;
    else if (current.ok() && isReadable)
        reason = isReadable(current.bytes);
    if (reason) {
        throw MessageFailure(QStringLiteral("%1 est illisible : rien n'a été modifié (%2)")
                                 .arg(QFileInfo(path).fileName(), *reason));
    }
    writeAtomic(path, bytes, permissions);
}

} // namespace FileStore
