#include "Tools/ScriptRun.h"

#include "Base/Iso8601.h"
#include "Base/Uuid.h"
#include "Tools/ScriptCommand.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

ScriptRun ScriptRun::make(const QString& title, const QString& path, const QDateTime& started,
    const QDateTime& ended, std::optional<qint32> exitCode, const QStringList& tail)
{
    return ScriptRun { Uuid::make(), title, path, started, ended, exitCode, tail };
}

QString ScriptRun::lastLine() const
{
    for (auto line = tail.crbegin(); line != tail.crend(); ++line) {
        if (!ScriptText::trimHorizontal(*line).isEmpty())
            return *line;
    }
    return QString();
}

QStringList ScriptRun::lastLines(const QString& text, qsizetype count)
{
    QStringList lines = text.split(u'\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    if (lines.size() > count)
        lines = lines.mid(lines.size() - count);
    return lines;
}

Json ScriptRun::toJson() const
{
    Json object = Json::object();
    object.insert(u"id"_s, id);
    object.insert(u"title"_s, title);
    object.insert(u"path"_s, path);
    object.insert(u"started"_s, Iso8601::format(started));
    object.insert(u"ended"_s, Iso8601::format(ended));
    if (exitCode)
        object.insert(u"exitCode"_s, int(*exitCode));
    Json lines = Json::array();
    for (const QString& line : tail)
        lines.append(line);
    object.insert(u"tail"_s, lines);
    return object;
}

std::optional<ScriptRun> ScriptRun::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(u"id"_s);
    const QJsonValue title = object.value(u"title"_s);
    const QJsonValue path = object.value(u"path"_s);
    const QJsonValue tail = object.value(u"tail"_s);
    if (!id.isString() || !title.isString() || !path.isString() || !tail.isArray())
        return std::nullopt;
    const auto uuid = Uuid::parse(id.toString());
    const auto started = Iso8601::parse(object.value(u"started"_s).toString());
    const auto ended = Iso8601::parse(object.value(u"ended"_s).toString());
    if (!uuid || !started || !ended)
        return std::nullopt;
    ScriptRun run { Uuid::text(*uuid), title.toString(), path.toString(), *started, *ended,
        std::nullopt, {} };
    if (object.contains(u"exitCode"_s)) {
        const auto code = JsonRead::int32(object.value(u"exitCode"_s));
        if (!code)
            return std::nullopt;
        run.exitCode = *code;
    }
    for (const QJsonValue& line : tail.toArray()) {
        if (!line.isString())
            return std::nullopt;
        run.tail.append(line.toString());
    }
    return run;
}
