#include "Platform/HomeWalk.h"

#include "Base/Fold.h"

#include <QFile>

#include <array>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace HomeWalk {

namespace {

// Folders whose contents are never results: the same names that make a path noise.
bool isPruned(const char* name)
{
    static constexpr std::array<const char*, 7> noise { "node_modules", "build", "DerivedData",
        "vendor", "Library", "dist", "Pods" };
    if (name[0] == '.')
        return true;
    for (const char* n : noise)
        if (std::strcmp(name, n) == 0)
            return true;
    return false;
}

qint64 modifiedMs(const struct stat& info)
{
    return qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1'000'000;
}

struct Walker {
    const ParsedQuery& query;
    std::optional<qint64> since;
    const Bounds& bounds;
    const std::atomic_bool& cancelled;
    QList<FileHits::Hit> hits;
    int seen = 0;

    // Whether the walk should go on.
    bool folder(int fd, const QByteArray& path, int depth)
    {
        DIR* dir = fdopendir(fd);
        if (!dir) {
            ::close(fd);
            return true;
        }
        bool goOn = true;
        while (const dirent* entry = readdir(dir)) {
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            if (++seen > bounds.entries || (seen % 4096 == 0 && cancelled.load())) {
                goOn = false;
                break;
            }
            unsigned char type = entry->d_type;
            struct stat info { };
            bool stated = false;
            if (type == DT_UNKNOWN) {
                if (fstatat(dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                stated = true;
                type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_LNK;
            }
            if (type != DT_DIR && type != DT_REG)
                continue; // links, sockets, devices
            const bool isFolder = type == DT_DIR;
            const QByteArray child = path + '/' + name;
            const QString display = QFile::decodeName(name);
            const QString folded = query.terms.isEmpty() ? display : fold(display);
            // The cheap tests first; the change date only for names that pass them.
            if (FileHits::passes(folded, isFolder, 0, query, std::nullopt)) {
                if (!stated && fstatat(dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) == 0)
                    stated = true;
                if (stated && (!since || modifiedMs(info) >= *since))
                    hits.append({ QFile::decodeName(child), modifiedMs(info) });
            }
            if (isFolder && depth < bounds.depth && !isPruned(name)) {
                const int sub = openat(
                    dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
                if (sub >= 0 && !this->folder(sub, child, depth + 1)) {
                    goOn = false;
                    break;
                }
            }
        }
        closedir(dir);
        return goOn;
    }
};

} // namespace

std::optional<QList<FileHits::Hit>> walk(const QString& home, const ParsedQuery& query,
    std::optional<qint64> since, const Bounds& bounds, const std::atomic_bool& cancelled)
{
    Walker walker { query, since, bounds, cancelled, {} };
    const QByteArray root = QFile::encodeName(home);
    const int fd = ::open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
        walker.folder(fd, root.endsWith('/') ? root.chopped(1) : root, 0);
    if (cancelled.load())
        return std::nullopt;
    return walker.hits;
}

} // namespace HomeWalk
