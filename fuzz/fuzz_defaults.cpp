// Feeds arbitrary bytes to the user defaults as their file, then writes one key.
#include "Base/Defaults.h"
#include "Fuzz.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// A folder in memory where there is one: each input writes and reads a file or two.
QString scratchFolder()
{
    for (const QString& folder : { qEnvironmentVariable("XDG_RUNTIME_DIR"), u"/dev/shm"_s }) {
        const QFileInfo info(folder);
        if (!folder.isEmpty() && info.isDir() && info.isWritable())
            return folder;
    }
    return QDir::tempPath();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool silenced = (Fuzz::quiet(), true);
    (void)silenced;
    static QTemporaryDir root(scratchFolder() + u"/tavio-fuzz-XXXXXX"_s);
    // A fresh folder for each input: damaged copies set aside by one do not pile up.
    const QString folder = root.filePath(u"run"_s);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString path = folder + u"/defaults.json"_s;
    const QByteArray bytes = Fuzz::bytes(data, size);
    {
        QFile file(path);
        Fuzz::check(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(),
            "the input is written as the file");
    }

    Defaults first(path);
    QMap<QString, QVariant> read;
    const QString probe = u"fuzz.probe"_s;
    for (const QString& key : QJsonDocument::fromJson(bytes).object().keys())
        if (key != probe && first.contains(key))
            read.insert(key, first.value(key));

    // Writing one key loses no other value that was read.
    first.set(probe, true);
    if (first.lastWriteError())
        return 0;
    Defaults second(path);
    Fuzz::check(second.boolean(probe) == true, "the written key reads back");
    for (auto it = read.cbegin(); it != read.cend(); ++it)
        Fuzz::check(second.value(it.key()) == it.value(), "every value read survives a write");
    return 0;
}
