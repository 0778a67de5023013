#include "Launch/ClipStore.h"

#include "Base/Failure.h"
#include "Base/FileStore.h"
#include "Base/TavioHome.h"
#include "Launch/StoreFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

std::optional<QList<ClipEntry>> decode(const QByteArray& bytes)
{
    const std::optional<QJsonArray> array = StoreFile::array(bytes, nullptr);
    if (!array)
        return std::nullopt;
    QList<ClipEntry> entries;
    entries.reserve(array->size());
    for (const QJsonValue& value : *array) {
        std::optional<ClipEntry> entry = ClipEntry::fromJson(value);
        if (!entry)
            return std::nullopt;
        entries.append(std::move(*entry));
    }
    return entries;
}

// Whether something is at the path that load() could not read.
bool isDamaged(const QString& path)
{
    const FileStore::Read file = FileStore::read(path);
    switch (file.state) {
    case FileStore::Read::State::Missing:
        return QFileInfo(path).isSymLink(); // a dangling link: keep it as found
    case FileStore::Read::State::Unreadable:
        return true;
    case FileStore::Read::State::Ok:
        return !decode(file.bytes).has_value();
    }
    return false;
}

} // namespace

ClipStore ClipStore::standard()
{
    return ClipStore { TavioHome::file(u"clipboard.json"_s) };
}

QString ClipStore::imageFolder() const
{
    return QFileInfo(url).dir().filePath(u"Clipboard"_s);
}

QList<ClipEntry> ClipStore::load() const
{
    const FileStore::Read file = FileStore::read(url);
    if (!file.ok())
        return {};
    return decode(file.bytes).value_or(QList<ClipEntry>());
}

void ClipStore::save(const QList<ClipEntry>& entries) const
{
    if (isDamaged(url))
        StoreFile::moveAside(url);
    Json array = Json::array();
    for (const ClipEntry& entry : entries)
        array.append(entry.toJson());
    FileStore::writeAtomic(url, JsonWriter::write(array));
}

void ClipStore::remove() const
{
    try {
        if (isDamaged(url))
            StoreFile::moveAside(url);
        else
            QFile::remove(url);
    } catch (const Failure&) {
        // Left where it is: clearing must not lose what could not be read.
    }
    QDir(imageFolder()).removeRecursively();
}
