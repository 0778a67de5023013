#include "Base/FileStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringList>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcFileStore, "fr.vun.tavio.filestore")

namespace {

QString openReason(QFileDevice::FileError error)
{
    switch (error) {
    case QFileDevice::PermissionsError:
        return u"accès refusé"_s;
    case QFileDevice::ReadError:
        return u"erreur de lecture"_s;
    default:
        return u"ouverture impossible"_s;
    }
}

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

QString nameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

void syncFolder(const QString& folder)
{
    Descriptor dir { ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) };
    // The rename is done either way: a folder that cannot be synced is only logged.
    if (dir.fd < 0 || (::fsync(dir.fd) != 0 && errno != EINVAL))
        qCWarning(lcFileStore) << "folder not synced:" << folder << qt_error_string(errno);
}

// Where a write to the path lands: the target of a symbolic link, followed as far as it goes.
QString writeTarget(const QString& path)
{
    QString target = QFileInfo(path).absoluteFilePath();
    for (int depth = 0; depth < 40; ++depth) {
        const QFileInfo info(target);
        if (!info.isSymLink())
            break;
        target = info.symLinkTarget();
    }
    return target;
}

// The temporary files of earlier writes to this file: "<name>.tmp-" and six characters.
QStringList leftovers(const QString& path)
{
    const QFileInfo info(path);
    const QString prefix = info.fileName() + u".tmp-"_s;
    QStringList found;
    const QStringList names = info.dir().entryList(
        QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        if (name.size() == prefix.size() + 6 && name.startsWith(prefix))
            found.append(info.dir().filePath(name));
    }
    return found;
}

// Renames without ever replacing what is at `to`; false with errno set otherwise.
bool renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: the check and the rename are both under the store's lock.
    struct stat status { };
    if (::lstat(to.constData(), &status) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.constData(), to.constData()) == 0;
}

// Keeps the damaged file under a dated name of its own. A regular file is linked there, so the
// path holds the damaged bytes until the new file replaces them; anything else is moved.
QString setAside(const QString& path, const QString& reason)
{
    const QByteArray from = native(path);
    struct stat status { };
    const bool regular = ::lstat(from.constData(), &status) == 0 && S_ISREG(status.st_mode);
    const QString stamp = QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd-HHmmss"_s);
    const QString first = path + u".illisible-"_s + stamp;
    for (int n = 1; n < 1000; ++n) {
        const QString aside = n == 1 ? first : first + u'-' + QString::number(n);
        const QByteArray to = native(aside);
        const bool kept
            = regular ? ::link(from.constData(), to.constData()) == 0 : renameNoReplace(from, to);
        if (kept) {
            qCWarning(lcFileStore).noquote()
                << u"Tavio: %1 est illisible (%2) : mis de côté sous %3"_s.arg(
                       nameOf(path), reason, nameOf(aside));
            return aside;
        }
        if (errno == EEXIST)
            continue;
        // No hard links on this file system: move it instead.
        if (regular && (errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK)) {
            if (renameNoReplace(from, to)) {
                qCWarning(lcFileStore).noquote()
                    << u"Tavio: %1 est illisible (%2) : mis de côté sous %3"_s.arg(
                           nameOf(path), reason, nameOf(aside));
                return aside;
            }
            if (errno == EEXIST)
                continue;
        }
        break;
    }
    throw MessageFailure(
        u"%1 est illisible et n'a pas pu être mis de côté : rien n'a été modifié."_s.arg(
            nameOf(path)));
}

FileStore::Current examine(const FileStore::Store& store)
{
    using State = FileStore::Current::State;
    const FileStore::Read file = FileStore::read(store.path);
    switch (file.state) {
    case FileStore::Read::State::Missing:
        // A link to nowhere may be the user's way of keeping the file elsewhere.
        if (QFileInfo(store.path).isSymLink())
            return { State::Unreadable, {}, u"ce n'est pas un fichier ordinaire"_s };
        return {};
    case FileStore::Read::State::Unreadable:
        return { State::Unreadable, {}, file.reason };
    case FileStore::Read::State::Ok:
        break;
    }
    if (store.problem) {
        if (std::optional<QString> why = store.problem(file.bytes))
            return { State::Undecodable, file.bytes, *why };
    }
    return { State::Ok, file.bytes, {} };
}

} // namespace

namespace FileStore {

Read read(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    if (info.isDir())
        return { Read::State::Unreadable, {}, u"c'est un dossier"_s };
    // A pipe or a device would block or never end: only regular files are read.
    if (!info.isFile())
        return { Read::State::Unreadable, {}, u"ce n'est pas un fichier ordinaire"_s };

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Gone between the check and the open: nothing to protect.
        if (!QFileInfo::exists(path))
            return {};
        return { Read::State::Unreadable, {}, openReason(file.error()) };
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return { Read::State::Unreadable, {}, u"erreur de lecture"_s };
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
            throw MessageFailure(u"Impossible de créer le dossier %1."_s.arg(folder));
        // mkdir's mode goes through the umask: set the asked permissions exactly.
        QFile::setPermissions(folder, permissions);
    }
    if (!QFileInfo(target).isDir())
        throw MessageFailure(u"%1 existe déjà et n'est pas un dossier."_s.arg(target));
}

void writeAtomic(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions)
{
    makeDir(QFileInfo(path).absolutePath());
    const QString target = writeTarget(path);
    const QString failed = u"Impossible d'écrire %1."_s.arg(path);
    QByteArray temporary = native(target + u".tmp-XXXXXX"_s);
    Descriptor file { ::mkostemp(temporary.data(), O_CLOEXEC) };
    if (file.fd < 0)
        throw MessageFailure(failed);
    const mode_t mode = (permissions & QFileDevice::ReadOwner ? S_IRUSR : 0)
        | (permissions & QFileDevice::WriteOwner ? S_IWUSR : 0)
        | (permissions & QFileDevice::ExeOwner ? S_IXUSR : 0)
        | (permissions & QFileDevice::ReadGroup ? S_IRGRP : 0)
        | (permissions & QFileDevice::WriteGroup ? S_IWGRP : 0)
        | (permissions & QFileDevice::ExeGroup ? S_IXGRP : 0)
        | (permissions & QFileDevice::ReadOther ? S_IROTH : 0)
        | (permissions & QFileDevice::WriteOther ? S_IWOTH : 0)
        | (permissions & QFileDevice::ExeOther ? S_IXOTH : 0);
    // The bytes are synced before the rename, so the name never points at a half-written file.
    bool written
        = ::fchmod(file.fd, mode) == 0 && writeAll(file.fd, bytes) && ::fsync(file.fd) == 0;
    written = ::close(file.fd) == 0 && written;
    file.fd = -1;
    if (!written || ::rename(temporary.constData(), native(target).constData()) != 0) {
        ::unlink(temporary.constData());
        throw MessageFailure(failed);
    }
    syncFolder(QFileInfo(target).absolutePath());
}

UnreadableFile::UnreadableFile(QString fileName, QString reason)
    : MessageFailure(u"%1 est illisible : rien n'a été modifié (%2)"_s.arg(fileName, reason))
    , m_fileName(std::move(fileName))
    , m_reason(std::move(reason))
{
}

std::optional<QString> update(const Store& store, const Change& change)
{
    const Lock lock(store.path);
    const Current current = examine(store);
    if (current.damaged() && store.damaged == Store::Damaged::refuse)
        throw UnreadableFile(nameOf(store.path), current.reason);
    const std::optional<QByteArray> bytes = change(current);
    if (!bytes)
        return std::nullopt;
    std::optional<QString> aside;
    if (current.damaged())
        aside = setAside(store.path, current.reason);
    // No other writer of this file runs while the lock is held: what is left is a dead one's.
    for (const QString& leftover : leftovers(writeTarget(store.path)))
        QFile::remove(leftover);
    writeAtomic(store.path, *bytes, store.permissions);
    return aside;
}

std::optional<QString> write(const Store& store, const QByteArray& bytes)
{
    return update(store, [&bytes](const Current&) { return bytes; });
}

std::optional<QString> remove(const Store& store)
{
    // Nothing there: no folder is made for the lock just to find that out.
    struct stat status { };
    if (::lstat(native(store.path).constData(), &status) != 0 && errno == ENOENT)
        return std::nullopt;
    const Lock lock(store.path);
    const Current current = examine(store);
    if (current.damaged()) {
        if (store.damaged == Store::Damaged::refuse)
            throw UnreadableFile(nameOf(store.path), current.reason);
        const QString aside = setAside(store.path, current.reason);
        // A regular file was linked aside: its first name goes now.
        if (::lstat(native(store.path).constData(), &status) == 0
            && ::unlink(native(store.path).constData()) != 0)
            throw MessageFailure(u"Impossible de supprimer %1."_s.arg(store.path));
        syncFolder(QFileInfo(store.path).absolutePath());
        return aside;
    }
    if (current.state == Current::State::Ok && !QFile::remove(store.path))
        throw MessageFailure(u"Impossible de supprimer %1."_s.arg(store.path));
    syncFolder(QFileInfo(store.path).absolutePath());
    return std::nullopt;
}

Lock::Lock(const QString& path, std::chrono::milliseconds wait)
{
    const QString lockFile = lockPath(path);
    makeDir(QFileInfo(lockFile).absolutePath());
    m_fd = ::open(native(lockFile).constData(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (m_fd < 0)
        throw MessageFailure(
            u"Impossible de verrouiller %1 : rien n'a été modifié."_s.arg(nameOf(path)));
    // Polled rather than blocked on, so that a holder that never lets go costs a bounded wait.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::chrono::microseconds pause(200);
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR)
            || std::chrono::steady_clock::now() >= deadline) {
            ::close(m_fd);
            m_fd = -1;
            throw MessageFailure(
                u"%1 est occupé par un autre programme : rien n'a été modifié."_s.arg(
                    nameOf(path)));
        }
        QThread::usleep(quint64(pause.count()));
        pause = std::min(pause * 2, std::chrono::microseconds(20'000));
    }
}

Lock::~Lock()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing the only descriptor of the open file lets the lock go
}

QString Lock::lockPath(const QString& path)
{
    return path + u".lock"_s;
}

LineLog::LineLog(QString path)
    : m_path(std::move(path))
    , m_nativePath(native(m_path))
{
}

LineLog::~LineLog()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

bool LineLog::current() const
{
    struct stat status { };
    return m_fd >= 0 && ::stat(m_nativePath.constData(), &status) == 0
        && quint64(status.st_dev) == m_device && quint64(status.st_ino) == m_inode;
}

std::optional<QString> LineLog::open()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    for (int attempt = 0; attempt < 2 && m_fd < 0; ++attempt) {
        m_fd = ::open(m_nativePath.constData(), O_RDWR | O_APPEND | O_CLOEXEC);
        if (m_fd >= 0 || errno != ENOENT)
            break;
        m_fd = ::open(m_nativePath.constData(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC,
            S_IRUSR | S_IWUSR);
        // Another process may have created it in between: open that one.
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    if (m_fd < 0)
        return u"cannot open "_s + m_path + u": "_s + qt_error_string(errno);
    struct stat status { };
    ::fstat(m_fd, &status);
    m_device = quint64(status.st_dev);
    m_inode = quint64(status.st_ino);
    return std::nullopt;
}

std::optional<QString> LineLog::append(const QByteArray& line)
{
    const QMutexLocker locker(&m_lock);
    if (m_lockFd < 0) {
        try {
            makeDir(QFileInfo(m_path).absolutePath());
        } catch (const Failure& failure) {
            return failure.description();
        }
        m_lockFd = ::open(native(Lock::lockPath(m_path)).constData(), O_RDWR | O_CREAT | O_CLOEXEC,
            S_IRUSR | S_IWUSR);
        if (m_lockFd < 0)
            return u"cannot open the lock of "_s + m_path + u": "_s + qt_error_string(errno);
    }
    int locked;
    do
        locked = ::flock(m_lockFd, LOCK_EX);
    while (locked != 0 && errno == EINTR);
    if (locked != 0)
        return u"cannot lock "_s + m_path + u": "_s + qt_error_string(errno);
    // Checked under the lock: a trim that replaced the file has finished by now.
    std::optional<QString> problem;
    if (!current())
        problem = open();
    if (!problem) {
        QByteArray bytes;
        bytes.reserve(line.size() + 2);
        struct stat status { };
        char last = '\n';
        if (::fstat(m_fd, &status) == 0 && status.st_size > 0
            && ::pread(m_fd, &last, 1, status.st_size - 1) != 1)
            last = '\n';
        if (last != '\n')
            bytes += '\n';
        bytes += line;
        bytes += '\n';
        // One write on a descriptor opened for appending, so the line lands whole at the end.
        if (::write(m_fd, bytes.constData(), size_t(bytes.size())) != bytes.size())
            problem = u"line lost: "_s + qt_error_string(errno);
    }
    ::flock(m_lockFd, LOCK_UN);
    return problem;
}

} // namespace FileStore
