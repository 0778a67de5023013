#include "VunLinks/LinkStore.h"

#include "VunLinks/LinkFailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

enum class ReadState { Missing, Ok };

struct FileRead {
    ReadState state = ReadState::Missing;
    QByteArray bytes;
};

QString fileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

// Throws with the reason when the file exists and cannot be read.
FileRead readFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return {};
    const auto refuse = [&](const QString& reason) {
        return LinkFailure(u"Le fichier « %1 » est illisible : %2."_s.arg(fileName(path), reason));
    };
    if (info.isDir())
        throw refuse(u"c'est un dossier"_s);
    if (!info.isFile())
        throw refuse(u"ce n'est pas un fichier ordinaire"_s);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (file.error() == QFileDevice::PermissionsError)
            throw refuse(u"accès refusé"_s);
        throw refuse(u"ouverture impossible"_s);
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw refuse(u"erreur de lecture"_s);
    return { ReadState::Ok, std::move(bytes) };
}

QList<QuickLink> parseFile(const QString& path, const QByteArray& bytes)
{
    try {
        return parseQuickLinks(bytes);
    } catch (const LinkFailure& failure) {
        QString reason = failure.description();
        if (!reason.isEmpty())
            reason[0] = reason[0].toLower();
        throw LinkFailure(u"Le fichier « %1 » est illisible : %2"_s.arg(fileName(path), reason));
    }
}

QByteArray encode(const QList<QuickLink>& links)
{
    if (links.isEmpty())
        return "[]\n";
    QByteArray out = "[\n";
    for (qsizetype i = 0; i < links.size(); ++i) {
        out += "  " + links[i].toJsonText();
        out += i + 1 < links.size() ? ",\n" : "\n";
    }
    return out + "]\n";
}

void makeFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return;
    // Only the folders made here are 0700; existing parents keep theirs.
    QStringList missing;
    for (QString current = QDir::cleanPath(folder); !QFileInfo::exists(current);) {
        missing.prepend(current);
        const QString parent = QFileInfo(current).path();
        if (parent == current)
            break;
        current = parent;
    }
    for (const QString& dir : std::as_const(missing)) {
        if (!QDir().mkdir(dir) && !QFileInfo(dir).isDir())
            throw LinkFailure(u"Impossible de créer le dossier %1."_s.arg(dir));
        QFile::setPermissions(
            dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    if (!QFileInfo(folder).isDir())
        throw LinkFailure(u"%1 existe déjà et n'est pas un dossier."_s.arg(folder));
}

} // namespace

LinkStore::LinkStore(QString path)
    : m_path(std::move(path))
{
}

LinkStore LinkStore::standard()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return LinkStore(data + u"/Tavio/links.json"_s);
}

QList<QuickLink> LinkStore::defaultLinks()
{
    return { { u"Hub VUN"_s, QStringLiteral(VUN_HUB_URL), std::nullopt } };
}

QList<QuickLink> LinkStore::load() const
{
    const QFileInfo info(m_path);
    if (!info.exists() && !info.isSymLink()) {
        try {
            save(defaultLinks());
        } catch (const LinkFailure&) {
        }
        return defaultLinks();
    }
    try {
        return loadStrict();
    } catch (const LinkFailure&) {
        return {};
    }
}

QList<QuickLink> LinkStore::loadStrict() const
{
    const FileRead read = readFile(m_path);
    if (read.state == ReadState::Missing)
        return {};
    return parseFile(m_path, read.bytes);
}

void LinkStore::save(const QList<QuickLink>& links) const
{
    // A file that was there but cannot be read may be the user's only copy: keep it.
    const FileRead current = readFile(m_path);
    if (current.state == ReadState::Ok)
        parseFile(m_path, current.bytes);

    makeFolder(QFileInfo(m_path).absolutePath());
    const QString failed = u"Impossible d'écrire %1."_s.arg(m_path);
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        throw LinkFailure(failed);
    const QByteArray bytes = encode(links);
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw LinkFailure(failed);
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

LinkStore::MergeResult LinkStore::merge(const QList<QuickLink>& links) const
{
    QList<QuickLink> current = loadStrict();
    QSet<QString> seen;
    for (const QuickLink& link : std::as_const(current))
        seen.insert(link.url.toLower());
    int added = 0;
    for (const QuickLink& link : links) {
        const QString key = link.url.toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        current.append(link);
        ++added;
    }
    save(current);
    return { added, int(links.size()) - added };
}

void LinkStore::replace(const QuickLink& old, const QuickLink& with) const
{
    QList<QuickLink> current = loadStrict();
    bool replaced = false;
    for (QuickLink& link : current) {
        if (link.name == old.name && link.url == old.url) {
            link = with;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        current.append(with);
    save(current);
}

void LinkStore::remove(const QString& name, const QString& url) const
{
    QList<QuickLink> current = loadStrict();
    current.removeIf([&](const QuickLink& link) { return link.name == name && link.url == url; });
    save(current);
}
