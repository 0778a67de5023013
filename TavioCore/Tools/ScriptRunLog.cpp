#include "Tools/ScriptRunLog.h"

#include "Base/FileStore.h"
#include "Base/TavioHome.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

ScriptRunLog ScriptRunLog::standard()
{
    return ScriptRunLog(TavioHome::file(u"script-runs.json"_s));
}

QList<ScriptRun> ScriptRunLog::load() const
{
    const FileStore::Read read = FileStore::read(m_url);
    if (!read.ok())
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(read.bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {};
    QList<ScriptRun> runs;
    for (const QJsonValue& value : document.array()) {
        auto run = ScriptRun::fromJson(value);
        if (!run)
            return {};
        runs.append(std::move(*run));
    }
    return runs;
}

void ScriptRunLog::append(const ScriptRun& entry, qsizetype keep) const
{
    // The log alone may replace a file it cannot read: it holds nothing but past output.
    QList<ScriptRun> runs = load();
    runs.prepend(entry);
    if (runs.size() > keep)
        runs.resize(std::max<qsizetype>(keep, 0));
    Json list = Json::array();
    for (const ScriptRun& run : std::as_const(runs))
        list.append(run.toJson());
    FileStore::makeDir(QFileInfo(m_url).absolutePath());
    // Script output may hold anything the script printed: private to the user.
    FileStore::writeAtomic(m_url, JsonWriter::write(list), FileStore::privateFile);
}

void ScriptRunLog::clear() const
{
    QFile::remove(m_url);
}
