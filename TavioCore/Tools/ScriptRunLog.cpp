#include "Tools/ScriptRunLog.h"

#include "Base/Failure.h"
#include "Base/FileStore.h"
#include "Base/Json.h"
#include "Base/TavioHome.h"

#include <QJsonArray>
#include <QLoggingCategory>

using namespace Qt::StringLiterals;

namespace {
Q_LOGGING_CATEGORY(lcScripts, "fr.vun.tavio.scripts")
} // namespace

ScriptRunLog ScriptRunLog::standard()
{
    return ScriptRunLog(TavioHome::file(u"script-runs.json"_s));
}

namespace {

struct Decoded {
    QList<ScriptRun> runs; // the entries that decode, in file order
    std::optional<QString> problem; // why the file is not whole
};

Decoded decode(const QByteArray& bytes)
{
    QString reason;
    const std::optional<QJsonArray> array = JsonRead::array(bytes, &reason);
    if (!array)
        return { {}, reason };
    Decoded decoded;
    qsizetype bad = 0;
    for (const QJsonValue& value : *array) {
        if (auto run = ScriptRun::fromJson(value))
            decoded.runs.append(std::move(*run));
        else
            ++bad;
    }
    if (bad > 0)
        decoded.problem = u"%1 entrée(s) illisible(s) sur %2"_s.arg(bad).arg(array->size());
    return decoded;
}

FileStore::Store fileOf(const QString& url)
{
    // Script output may hold anything the script printed: private to the user.
    return { url, [](const QByteArray& bytes) { return decode(bytes).problem; },
        FileStore::Store::Damaged::setAside, FileStore::privateFile };
}

} // namespace

QList<ScriptRun> ScriptRunLog::load() const
{
    const FileStore::Read read = FileStore::read(m_url);
    if (!read.ok())
        return {};
    return decode(read.bytes).runs;
}

void ScriptRunLog::append(const ScriptRun& entry, qsizetype keep) const
{
    // A history with a bad entry keeps its good ones, and the damaged file is set aside.
    FileStore::update(fileOf(m_url), [&](const FileStore::Current& current) {
        QList<ScriptRun> runs = decode(current.bytes).runs;
        runs.prepend(entry);
        if (runs.size() > keep)
            runs.resize(std::max<qsizetype>(keep, 0));
        Json list = Json::array();
        for (const ScriptRun& run : std::as_const(runs))
            list.append(run.toJson());
        return std::optional<QByteArray>(JsonWriter::write(list));
    });
}

void ScriptRunLog::clear() const
{
    try {
        FileStore::remove(fileOf(m_url));
    } catch (const Failure& failure) {
        // Left as it is; the pane's list empties all the same.
        qCWarning(lcScripts).noquote() << "script runs not cleared:" << failure.description();
    }
}
