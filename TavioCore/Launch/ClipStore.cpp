#include "Launch/ClipStore.h"

#include "Base/Failure.h"
#include "Base/FileStore.h"
#include "Base/Json.h"
#include "Base/TavioHome.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QLoggingCategory>

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcClipboard, "fr.vun.tavio.clipboard")

std::optional<QList<ClipEntry>> decode(const QByteArray& bytes)
{
    const std::optional<QJsonArray> array = JsonRead::array(bytes);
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

FileStore::Store fileOf(const QString& path)
{
    return { path,
        [](const QByteArray& bytes) -> std::optional<QString> {
            QString reason;
            if (!JsonRead::array(bytes, &reason))
                return reason;
            if (!decode(bytes))
                return u"une entrée est incomplète ou mal formée"_s;
            return std::nullopt;
        },
        FileStore::Store::Damaged::setAside };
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
    Json array = Json::array();
    for (const ClipEntry& entry : entries)
        array.append(entry.toJson());
    FileStore::write(fileOf(url), JsonWriter::write(array));
}

void ClipStore::remove() const
{
    try {
        FileStore::remove(fileOf(url));
    } catch (const Failure& failure) {
        // Left where it is: clearing must not lose what could not be read.
        qCWarning(lcClipboard).noquote()
            << "clipboard history not removed:" << failure.description();
    }
    QDir(imageFolder()).removeRecursively();
}
