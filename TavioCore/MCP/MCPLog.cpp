#include "MCP/MCPLog.h"

#include "Base/Failure.h"
#include "Base/FileStore.h"
#include "Base/Iso8601.h"
#include "Base/Json.h"
#include "Base/TavioHome.h"

#include <QJsonObject>
#include <QLoggingCategory>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcMCPLog, "fr.vun.tavio.mcp.log")

QString MCPLogEntry::decisionTitle() const
{
    if (decision == u"allow")
        return u"Autorisé"_s;
    if (decision == u"session")
        return u"Autorisé pour la session"_s;
    if (decision == u"ask:yes")
        return u"Autorisé par toi"_s;
    if (decision == u"ask:no")
        return u"Refusé par toi"_s;
    if (decision == u"ask:timeout")
        return u"Refusé (pas de réponse)"_s;
    return u"Refusé (règle)"_s;
}

QByteArray MCPLogEntry::toJsonLine() const
{
    Json object = Json::object();
    object.insert(u"at"_s, Json(Iso8601::format(at)));
    object.insert(u"client"_s, Json(client));
    object.insert(u"tool"_s, Json(tool));
    object.insert(u"decision"_s, Json(decision));
    object.insert(u"ok"_s, Json(ok));
    object.insert(u"ms"_s, Json(ms));
    object.insertIf(u"error"_s, error);
    return JsonWriter::write(object);
}

std::optional<MCPLogEntry> MCPLogEntry::fromJsonLine(const QByteArray& line)
{
    const std::optional<QJsonObject> parsed = JsonRead::object(line);
    if (!parsed)
        return std::nullopt;
    const QJsonObject object = *parsed;
    const QJsonValue at = object.value(u"at"_s);
    const QJsonValue client = object.value(u"client"_s);
    const QJsonValue tool = object.value(u"tool"_s);
    const QJsonValue decision = object.value(u"decision"_s);
    const QJsonValue ok = object.value(u"ok"_s);
    if (!at.isString() || !client.isString() || !tool.isString() || !decision.isString()
        || !ok.isBool())
        return std::nullopt;
    const auto date = Iso8601::parse(at.toString());
    const auto ms = JsonRead::integer(object.value(u"ms"_s));
    if (!date || !ms)
        return std::nullopt;
    MCPLogEntry entry { *date, client.toString(), tool.toString(), decision.toString(), ok.toBool(),
        *ms, std::nullopt };
    if (!JsonRead::optional(object, u"error"_s, entry.error, JsonRead::string))
        return std::nullopt;
    return entry;
}

namespace {

QList<QByteArray> nonEmptyLines(const QByteArray& bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeIf([](const QByteArray& line) { return line.isEmpty(); });
    return lines;
}

} // namespace

MCPLogStore MCPLogStore::standard()
{
    return MCPLogStore(TavioHome::file(u"mcp-log.jsonl"_s));
}

MCPLogStore::MCPLogStore(QString url)
    : m_url(std::move(url))
    , m_appender(std::make_shared<FileStore::LineLog>(m_url))
{
}

void MCPLogStore::append(const MCPLogEntry& entry) const
{
    if (const std::optional<QString> problem = m_appender->append(entry.toJsonLine()))
        qCWarning(lcMCPLog).noquote() << u"call log:"_s << *problem;
}

QList<MCPLogEntry> MCPLogStore::load(qsizetype last) const
{
    QList<MCPLogEntry> entries;
    if (last <= 0)
        return entries;
    const FileStore::Read read = FileStore::read(m_url);
    if (!read.ok())
        return entries;
    const QList<QByteArray> lines = nonEmptyLines(read.bytes);
    for (qsizetype i = std::max<qsizetype>(0, lines.size() - last); i < lines.size(); ++i) {
        if (auto entry = MCPLogEntry::fromJsonLine(lines[i]))
            entries.append(std::move(*entry));
    }
    return entries;
}

void MCPLogStore::trim(qsizetype keep) const
{
    keep = std::max<qsizetype>(keep, 0);
    try {
        // Under the log's lock, which appends take as well: no line lands between the read
        // and the rename.
        FileStore::update({ m_url, {}, FileStore::Store::Damaged::refuse },
            [keep](const FileStore::Current& current) -> std::optional<QByteArray> {
                if (!current.ok())
                    return std::nullopt;
                const QList<QByteArray> lines = nonEmptyLines(current.bytes);
                if (lines.size() <= keep)
                    return std::nullopt;
                QByteArray kept;
                for (qsizetype i = lines.size() - keep; i < lines.size(); ++i)
                    kept += lines[i] + '\n';
                return kept;
            });
    } catch (const Failure& failure) {
        qCWarning(lcMCPLog) << "call log not trimmed:" << failure.description();
    }
}
