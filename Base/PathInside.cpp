#include "Base/PathInside.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Links within links, as far as the system itself follows them.
constexpr int deepestLink = 40;

QString resolvedPath(const QString& path, int depth)
{
    QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString rest;
    QString head = clean;
    while (!head.isEmpty()) {
        const QString canonical = QFileInfo(head).canonicalFilePath();
        if (!canonical.isEmpty())
            return QDir::cleanPath(canonical + rest);
        // A link to nothing yet: a write through it would land where it points.
        const QFileInfo info(head);
        if (info.isSymLink() && depth < deepestLink)
            return resolvedPath(info.symLinkTarget() + rest, depth + 1);
        const qsizetype slash = head.lastIndexOf(u'/');
        if (slash <= 0)
            break;
        rest.prepend(head.mid(slash));
        head.truncate(slash);
    }
    return clean;
}

} // namespace

QString resolvedPath(const QString& path)
{
    return resolvedPath(path, 0);
}

bool isInside(const QString& path, const QString& folder)
{
    const QString p = resolvedPath(path);
    QString f = resolvedPath(folder);
    if (p == f)
        return true;
    if (!f.endsWith(u'/'))
        f += u'/';
    return p.startsWith(f);
}
