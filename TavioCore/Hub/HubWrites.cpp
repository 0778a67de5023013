#include "Hub/HubClient.h"
#include "Hub/HubPaths.h"

#include "Base/BestMatch.h"
#include "Base/Json.h"

#include <QJsonArray>
#include <QLoggingCategory>

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcHub, "fr.vun.tavio.hub")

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
    const QByteArray data = co_await request(HubPaths::api(HubPaths::work(u"time"_s)), u"POST"_s,
        {}, timePayload(blocks), vndApi, std::nullopt);

    QJsonObject reply = JsonRead::object(data).value_or(QJsonObject());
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
    const QByteArray data = co_await request(HubPaths::api(HubPaths::work(u"missions/create"_s)),
        u"POST"_s, {}, createProjectPayload(title, client), vndApi, QUuid::createUuid());
    const std::optional<CreatedProject> project = parseCreatedProject(data);
    if (!project)
        throw HubFailure::http(500);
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
    co_await request(
        HubPaths::api(HubPaths::notes()), u"POST"_s, {}, note, vndApi, QUuid::createUuid());
}

QCoro::Task<QJsonObject> HubClient::tool(QString name, QJsonObject arguments)
{
    const Json body = Json::fromQt(mcpCallBody(name, arguments, 1));
    const QByteArray data = co_await request(
        HubPaths::api(HubPaths::mcp()), u"POST"_s, {}, body, u"application/json"_s, std::nullopt);
    co_return mcpToolResult(data);
}

QCoro::Task<std::optional<QString>> HubClient::companyCard(QString name)
{
    QJsonObject search;
    search.insert(u"query"_s, name);
    search.insert(u"limit"_s, 10);
    const QJsonObject result = co_await tool(u"humans_search_companies"_s, search);
    const QList<CompanyFound> companies = companiesFound(result);
    QStringList names;
    for (const CompanyFound& company : companies)
        names.append(company.name);
    std::optional<qsizetype> chosen = bestMatch(name, names);
    // A lone result is the one meant, even when spelt otherwise.
    if (!chosen && companies.size() == 1)
        chosen = 0;
    if (!chosen)
        co_return std::nullopt;
    const qint64 id = companies.at(*chosen).id;

    QJsonObject which;
    which.insert(u"id"_s, id);
    const QJsonObject company = co_await tool(u"humans_get_company"_s, which);

    QJsonObject ofClient;
    ofClient.insert(u"client_company_id"_s, id);
    ofClient.insert(u"limit"_s, 25);
    std::optional<QJsonObject> missions;
    try {
        missions = co_await tool(u"work_list_missions"_s, ofClient);
    } catch (const Failure& failure) {
        // The card is still worth showing without its projects.
        qCInfo(lcHub).noquote() << "client card without its projects:" << failure.description();
    }
    co_return ::companyCard(company, missions);
}

std::optional<HubClient::McpEndpoint> HubClient::mcpEndpoint() const
{
    const std::optional<QUrl> hub = base();
    if (!hub)
        return std::nullopt;
    std::optional<QString> hubToken;
    try {
        hubToken = token();
    } catch (const HubFailure& failure) {
        // A locked keyring: the tools are unreachable for now, and the pairing stays.
        qCInfo(lcHub).noquote() << "hub tools unreachable:" << failure.description();
    }
    if (!hubToken)
        return std::nullopt;
    return McpEndpoint { address(*hub, HubPaths::api(HubPaths::mcp()), {}),
        { { QString::fromLatin1(HubPaths::tokenHeader), *hubToken } } };
}
