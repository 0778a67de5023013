#include "VunLinks/LinkStore.h"

#include "Base/FileStore.h"
#include "Base/Json.h"
#include "VunLinks/LinkFailure.h"

#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

QString fileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

// Throws with the reason when the file exists and cannot be read.
FileStore::Read readFile(const QString& path)
{
    FileStore::Read read = FileStore::read(path);
    // A link to nowhere is not a missing file: it may be the user's way of keeping it elsewhere.
    if (read.state == FileStore::Read::State::Missing && QFileInfo(path).isSymLink())
        read = { FileStore::Read::State::Unreadable, {}, u"ce n'est pas un fichier ordinaire"_s };
    if (read.state == FileStore::Read::State::Unreadable)
        throw LinkFailure(
            u"Le fichier « %1 » est illisible : %2."_s.arg(fileName(path), read.reason));
    return read;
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

// One link a line, keys in the order name, url, app.
QByteArray encode(const QList<QuickLink>& links)
{
    Json array = Json::array();
    for (const QuickLink& link : links)
        array.append(link.toJson());
    JsonFormat format;
    format.pretty = true;
    format.oneLineDepth = 1;
    format.escapeUnpairedSurrogates = true;
    return JsonWriter::write(array, format) + '\n';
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
    const FileStore::Read read = readFile(m_path);
    if (!read.ok())
        return {};
    return parseFile(m_path, read.bytes);
}

void LinkStore::save(const QList<QuickLink>& links) const
{
    // A file that was there but cannot be read may be the user's only copy: keep it.
    const FileStore::Read current = readFile(m_path);
    if (current.ok())
        parseFile(m_path, current.bytes);

    try {
        FileStore::writeAtomic(m_path, encode(links));
    } catch (const MessageFailure& failure) {
        throw LinkFailure(failure.description());
    }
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
