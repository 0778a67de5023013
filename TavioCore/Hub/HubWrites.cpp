#include "Hub/HubClient.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

const QString vndApi = u"application/vnd.api+json"_s;

QList<QJsonObject> objectsOf(const QJsonValue& value)
{
    QList<QJsonObject> objects;
    for (const QJsonValue& item : value.toArray())
        if (item.isObject())
            objects.append(item.toObject());
    return objects;
}

} // namespace

QCoro::Task<HubClient::SendResult> HubClient::send(QList<WorkBlock> blocks)
{
    // No action: the same blocks sent again carry the same key, so the hub books them once.
    const QByteArray data = co_await request(
        u"api/index.php/v1/work/time"_s, u"POST"_s, {}, timePayload(blocks), vndApi, std::nullopt);

    QJsonObject reply = QJsonDocument::fromJson(data).object();
    if (const QJsonValue inner = reply.value(u"data"_s); inner.isObject())
        reply = inner.toObject();
    SendResult result;
    for (const QJsonObject& saved : objectsOf(reply.value(u"saved"_s)))
        if (const QJsonValue id = saved.value(u"client_id"_s); id.isString())
            result.saved.insert(id.toString());
    for (const QJsonObject& refused : objectsOf(reply.value(u"refused"_s))) {
        const QJsonValue id = refused.value(u"client_id"_s);
        if (!id.isString())
            continue;
        const QJsonValue reason = refused.value(u"reason"_s);
        result.refused.insert(id.toString(), reason.isString() ? reason.toString() : u"refusé"_s);
    }
    co_return result;
}

QCoro::Task<CreatedProject> HubClient::createProject(QString title, QString client)
{
    const QByteArray data = co_await request(u"api/index.php/v1/work/missions/create"_s, u"POST"_s,
        {}, createProjectPayload(title, client), vndApi, QUuid::createUuid());
    const std::optional<CreatedProject> project = parseCreatedProject(data);
    if (!project)
        throw Failure::http(500);
    // The new project must show among the targets at once.
    m_targets.reset();
    co_return *project;
}

QCoro::Task<> HubClient::postNote(qint64 mission, QString title, QString content)
{
    Json note = Json::object();
    note.insert(u"scope"_s, u"mission"_s);
    note.insert(u"scope_id"_s, mission);
    note.insert(u"title"_s, title);
    note.insert(u"content"_s, content);
    co_await request(u"api/index.php/v1/notes"_s, u"POST"_s, {}, note, vndApi, QUuid::createUuid());
}

std::optional<HubClient::McpEndpoint> HubClient::mcpEndpoint() const
{
    const std::optional<QUrl> hub = base();
    if (!hub)
        return std::nullopt;
    const std::optional<QString> hubToken = token();
    if (!hubToken)
        return std::nullopt;
    return McpEndpoint { address(*hub, u"api/index.php/v1/mcp"_s, {}),
        { { u"X-Joomla-Token"_s, *hubToken } } };
}
