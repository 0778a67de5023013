#include "VunLinks/LinkStore.h"

#include "Base/Failure.h"
#include "Base/FileStore.h"
#include "Base/Json.h"
#include "VunLinks/LinkFailure.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <functional>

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

// The store's file: a file that cannot be read or parsed may be the user's only copy, and is
// never written over.
FileStore::Store fileOf(const QString& path)
{
    return { path, [](const QByteArray& bytes) -> std::optional<QString> {
                try {
                    parseQuickLinks(bytes);
                    return std::nullopt;
                } catch (const LinkFailure& failure) {
                    QString reason = failure.description();
                    if (!reason.isEmpty())
                        reason[0] = reason[0].toLower();
                    return reason;
                }
            } };
}

// Changes the list under the file's lock; change returns false to write nothing.
void modify(const QString& path, const std::function<bool(QList<QuickLink>&)>& change,
    const std::function<QByteArray(const QList<QuickLink>&)>& encode)
{
    try {
        FileStore::update(
            fileOf(path), [&](const FileStore::Current& current) -> std::optional<QByteArray> {
                QList<QuickLink> links;
                if (current.ok())
                    links = parseQuickLinks(current.bytes);
                if (!change(links))
                    return std::nullopt;
                return encode(links);
            });
    } catch (const FileStore::UnreadableFile& failure) {
        const QString& reason = failure.reason();
        throw LinkFailure(u"Le fichier « %1 » est illisible : %2"_s.arg(
            fileName(path), reason.endsWith(u'.') ? reason : reason + u'.'));
    } catch (const LinkFailure&) {
        throw;
    } catch (const MessageFailure& failure) {
        throw LinkFailure(failure.description());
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
            if (create(defaultLinks()))
                return defaultLinks();
        } catch (const LinkFailure&) {
            return defaultLinks();
        }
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
    modify(
        m_path,
        [&links](QList<QuickLink>& stored) {
            stored = links;
            return true;
        },
        encode);
}

bool LinkStore::create(const QList<QuickLink>& links) const
{
    bool created = false;
    try {
        FileStore::update(fileOf(m_path), [&](const FileStore::Current& current) {
            created = current.state == FileStore::Current::State::Missing;
            return created ? std::optional<QByteArray>(encode(links)) : std::nullopt;
        });
    } catch (const FileStore::UnreadableFile&) {
        return false; // there is a file, if one that cannot be read
    } catch (const MessageFailure& failure) {
        throw LinkFailure(failure.description());
    }
    return created;
}

LinkStore::ImportResult LinkStore::importFiles(const QStringList& paths) const
{
    ImportResult result;
    for (const QString& path : paths) {
        try {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                throw MessageFailure(file.errorString());
            const MergeResult merged = merge(parseQuickLinks(file.readAll()));
            result.added += merged.added;
            result.skipped += merged.skipped;
        } catch (const Failure&) {
            result.failed.append(QFileInfo(path).fileName());
        }
    }
    return result;
}

LinkStore::MergeResult LinkStore::merge(const QList<QuickLink>& links) const
{
    MergeResult result;
    modify(
        m_path,
        [&](QList<QuickLink>& current) {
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
            result = { added, int(links.size()) - added };
            return true;
        },
        encode);
    return result;
}

void LinkStore::replace(const QuickLink& old, const QuickLink& with) const
{
    modify(
        m_path,
        [&](QList<QuickLink>& current) {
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
            return true;
        },
        encode);
}

void LinkStore::remove(const QString& name, const QString& url) const
{
    modify(
        m_path,
        [&](QList<QuickLink>& current) {
            current.removeIf(
                [&](const QuickLink& link) { return link.name == name && link.url == url; });
            return true;
        },
        encode);
}
