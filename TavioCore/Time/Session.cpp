#include "Time/Session.h"

#include "Base/Iso8601.h"
#include "Base/Json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

QString trimmedName(const QString& text)
{
    return text.trimmed();
}

// A date text of the files; nothing for anything else.
std::optional<QDateTime> readDate(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return Iso8601::parse(value.toString());
}

// An optional text member: absent or null reads as absent, another type fails.
bool readText(const QJsonObject& object, const QString& key, std::optional<QString>& out)
{
    return JsonRead::optional(object, key, out, JsonRead::string);
}

} // namespace

QDateTime wholeSeconds(const QDateTime& instant)
{
    if (!instant.isValid())
        return instant;
    const qint64 ms = instant.toMSecsSinceEpoch();
    // Toward the earlier second, also before 1970.
    const qint64 floored = ms >= 0 ? ms - ms % 1000 : ms - ((ms % 1000) + 1000) % 1000;
    // Plain UTC, as the file's dates read: far cheaper to compute with than a zone object.
    return QDateTime::fromMSecsSinceEpoch(floored, Qt::UTC);
}

Json Segment::toJson() const
{
    Json json = Json::object();
    json.insert(u"app"_s, app);
    json.insertIf(u"title"_s, title);
    json.insertIf(u"document"_s, document);
    json.insert(u"start"_s, Iso8601::format(start));
    json.insert(u"end"_s, Iso8601::format(end));
    return json;
}

std::optional<Segment> Segment::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue app = object.value(u"app"_s);
    const auto start = readDate(object.value(u"start"_s));
    const auto end = readDate(object.value(u"end"_s));
    if (!app.isString() || !start || !end)
        return std::nullopt;
    Segment segment { app.toString(), std::nullopt, std::nullopt, *start, *end };
    if (!readText(object, u"title"_s, segment.title)
        || !readText(object, u"document"_s, segment.document))
        return std::nullopt;
    return segment;
}

Session::Session(QDateTime startAt, const std::optional<QString>& typedName,
    std::optional<QString> project, std::optional<QString> projectTitle)
    : start(std::move(startAt))
    , projectID(std::move(project))
    , projectName(std::move(projectTitle))
{
    if (typedName) {
        const QString trimmed = trimmedName(*typedName);
        if (!trimmed.isEmpty())
            name = trimmed;
    }
}

QString Session::label() const
{
    if (name)
        return *name;
    if (projectName)
        return *projectName;
    return u"Minuteur"_s;
}

double Session::trackedSeconds() const
{
    double sum = 0;
    for (const Segment& segment : segments)
        sum += segment.duration();
    return sum;
}

void Session::set(const QString& newName, const std::optional<QPair<QString, QString>>& project)
{
    const QString trimmed = trimmedName(newName);
    name = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    if (project) {
        projectID = project->first;
        projectName = project->second;
    } else {
        projectID.reset();
        projectName.reset();
    }
}

Json Session::toJson() const
{
    Json json = Json::object();
    json.insert(u"start"_s, Iso8601::format(start));
    if (end)
        json.insert(u"end"_s, Iso8601::format(*end));
    Json list = Json::array();
    for (const Segment& segment : segments)
        list.append(segment.toJson());
    json.insert(u"segments"_s, list);
    json.insertIf(u"name"_s, name);
    json.insertIf(u"projectID"_s, projectID);
    json.insertIf(u"projectName"_s, projectName);
    json.insertIf(u"sentToRuddo"_s, sentToRuddo);
    return json;
}

std::optional<Session> Session::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto start = readDate(object.value(u"start"_s));
    const QJsonValue list = object.value(u"segments"_s);
    if (!start || !list.isArray())
        return std::nullopt;

    Session session(*start);
    if (!JsonRead::optional(object, u"end"_s, session.end, readDate))
        return std::nullopt;
    for (const QJsonValue& item : list.toArray()) {
        const auto segment = Segment::fromJson(item);
        if (!segment)
            return std::nullopt;
        session.segments.append(*segment);
    }
    if (!readText(object, u"name"_s, session.name)
        || !readText(object, u"projectID"_s, session.projectID)
        || !readText(object, u"projectName"_s, session.projectName))
        return std::nullopt;
    if (!JsonRead::optional(object, u"sentToRuddo"_s, session.sentToRuddo, JsonRead::boolean))
        return std::nullopt;
    return session;
}
