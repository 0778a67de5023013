#include "Time/CreatedProject.h"

#include "Base/Json.h"
#include "Time/HubJson.h"

using namespace Qt::StringLiterals;

Json createProjectPayload(const QString& title, const QString& client)
{
    Json payload = Json::object();
    payload.insert(u"title"_s, title.trimmed());
    if (const QString name = client.trimmed(); !name.isEmpty())
        payload.insert(u"client"_s, name);
    return payload;
}

std::optional<CreatedProject> parseCreatedProject(const QByteArray& reply)
{
    const auto object = HubJson::unwrapped(reply);
    if (!object || !object->contains(u"id"_s))
        return std::nullopt;
    const qint64 id = JsonRead::integerOrText(object->value(u"id"_s)).value_or(0);
    if (id <= 0)
        return std::nullopt;

    CreatedProject project;
    project.id = id;
    project.title = object->value(u"title"_s).toString();
    if (const QJsonValue client = object->value(u"client"_s); client.isString())
        project.client = client.toString();
    if (const QJsonValue url = object->value(u"url"_s); url.isString()) {
        const QUrl parsed(url.toString(), QUrl::StrictMode);
        if (parsed.isValid() && !parsed.scheme().isEmpty())
            project.url = parsed;
    }
    return project;
}
