#include "MCP/ZulkUpstream.h"

#include "Base/Json.h"
#include "MCP/MCPTool.h"
#include "Notifications/ZulkApproval.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaObject>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

using Outcome = MCPOutcome<QJsonObject>;

QJsonObject objectOf(const QJsonValue& value)
{
    return value.isObject() ? value.toObject() : QJsonObject {};
}

QList<QJsonObject> objectsOf(const QJsonValue& value)
{
    QList<QJsonObject> objects;
    const QJsonArray array = value.toArray();
    for (const QJsonValue& item : array) {
        if (item.isObject())
            objects.append(item.toObject());
    }
    return objects;
}

// The member when present, else the fallback.
QJsonValue orElse(const QJsonObject& object, const QString& key, const QJsonValue& fallback)
{
    return JsonRead::present(object, key).value_or(fallback);
}

QJsonValue orEmpty(const QJsonObject& object, const QString& key)
{
    return orElse(object, key, u""_s);
}

// The plain text form of a reply value (numbers in decimal).
QString textOf(const QJsonValue& value)
{
    return mcpArgumentText(value).value_or(QString());
}

// Money with two fraction digits at most: "%.2f", read back, so 12.5 stays 12.5 and 3 is 3.
double cents(const QJsonValue& value)
{
    const double number = value.isDouble() ? value.toDouble() : 0.0;
    return QString::asprintf("%.2f", number).toDouble();
}

double numberOr0(const QJsonValue& value)
{
    return value.isDouble() ? value.toDouble() : 0.0;
}

// One exchange with the runner, its outcome handed to done.
QCoro::Task<> relay(RunnerClient& runner, RunnerClient::Call call, QString key, MCPHttp::Done done)
{
    std::optional<MCPOutcome<MCPHttpReply>> outcome;
    try {
        QCoro::Task<HttpAnswer> sending = runner.send(std::move(call), std::move(key));
        const HttpAnswer answer = co_await sending;
        outcome.emplace(MCPHttpReply { answer.body, answer.status });
    } catch (const TransportFailure& failure) {
        outcome.emplace(MCPOutcome<MCPHttpReply>::failed(failure));
    }
    done(std::move(*outcome));
}

} // namespace

const QStringList& ZulkUpstream::roles()
{
    static const QStringList list { u"dev"_s, u"qa"_s, u"writer"_s, u"reviewer"_s, u"architect"_s,
        u"devops"_s, u"marketing"_s };
    return list;
}

std::optional<QString> ZulkUpstream::readKey(const QString& path)
{
    return RunnerClient::readKey(path);
}

ZulkUpstream::Key ZulkUpstream::developmentKey(
    const std::optional<QString>& variable, const QString& keyFile)
{
    // An empty value would send "Bearer " with nothing after it: read it as unset.
    if (variable && !variable->isEmpty())
        return [key = *variable] { return std::optional<QString>(key); };
    return [keyFile] { return readKey(keyFile); };
}

ZulkUpstream::ZulkUpstream(RunnerClient& runner, Key key)
    : m_runner(runner)
    , m_key(key ? std::move(key) : Key([&runner] { return runner.key(); }))
{
}

QString ZulkUpstream::id() const
{
    return u"zulk"_s;
}

void ZulkUpstream::tools(ToolsDone done) const
{
    if (!m_key()) {
        done(MCPOutcome<Tools>::failed(MCPUpstreamError::notConnected(u"zulk"_s)));
        return;
    }
    const QString idProjet = u"Id du projet"_s;
    done(Tools {
        mcpToolDef(u"projets"_s,
            u"Liste les projets Ruddo (id, nom, statut, avancement). 50 au plus."_s, true,
            { { u"cherche"_s, u"Un bout du nom, facultatif"_s },
                { u"statut"_s, u"active, completed, paused…, facultatif"_s } }),
        mcpToolDef(u"projet"_s,
            u"Un projet Ruddo : ses missions et leurs tâches (id, titre, statut, rôle). Sans les consignes."_s,
            true, { { u"id"_s, idProjet } }, { u"id"_s }),
        mcpToolDef(u"runs"_s, u"Les derniers lancements de tâches Ruddo (statut, durée, erreur)."_s,
            true, { { u"limite"_s, u"Combien, 20 par défaut, 100 au plus"_s } }),
        mcpToolDef(u"couts"_s,
            u"Coût IA estimé du mois par projet Ruddo (euros) et heures passées."_s, true),
        mcpToolDef(u"approbations"_s, u"Les demandes d'approbation Ruddo en attente."_s, true),
        mcpToolDef(u"creer_tache"_s,
            u"Ajoute une tâche à une mission d'un projet Ruddo. Elle sera faite par un agent Ruddo, dans les dossiers du projet."_s,
            false,
            { { u"projet"_s, idProjet },
                { u"mission"_s, u"Id de la mission (voir l'outil projet)"_s },
                { u"titre"_s, u"Titre court"_s },
                { u"consigne"_s, u"Ce que l'agent doit faire, précisément"_s },
                { u"role"_s, roles().join(u", "_s) + u" (dev par défaut)"_s } },
            { u"projet"_s, u"mission"_s, u"titre"_s, u"consigne"_s }),
        mcpToolDef(u"approuver"_s, u"Répond à une demande d'approbation Ruddo."_s, false,
            { { u"id"_s, u"Id de la demande"_s },
                { u"accepter"_s, u"true pour approuver, false pour refuser"_s } },
            { u"id"_s, u"accepter"_s }, { u"accepter"_s }),
    });
}

RunnerClient::Call ZulkUpstream::request(const QString& path) const
{
    RunnerClient::Call call;
    call.url = m_runner.resolved(path);
    call.timeoutMs = timeoutMs;
    return call;
}

void ZulkUpstream::send(RunnerClient::Call call, QString key, MCPHttp::Done done) const
{
    RunnerClient& runner = m_runner;
    // At once on the runner's thread; queued there from any other.
    QMetaObject::invokeMethod(&runner,
        [&runner, call = std::move(call), key = std::move(key), done = std::move(done)]() mutable {
            [[maybe_unused]] QCoro::Task<> sending
                = relay(runner, std::move(call), std::move(key), std::move(done));
        });
}

void ZulkUpstream::json(RunnerClient::Call call, QString key, CallDone done,
    std::function<QJsonObject(const QJsonObject&)> then) const
{
    send(std::move(call), std::move(key),
        [done = std::move(done), then = std::move(then)](MCPOutcome<MCPHttpReply> reply) {
            if (!reply.ok())
                return done(Outcome(reply.failure()));
            const int status = reply.value().status;
            if (status < 200 || status > 299)
                return done(Outcome::failed(MCPUpstreamError::http(status)));
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(reply.value().body, &error);
            if (error.error != QJsonParseError::NoError || !document.isObject())
                return done(Outcome::failed(MCPUpstreamError::badResponse()));
            done(then(document.object()));
        });
}

void ZulkUpstream::call(const QString& name, const QJsonObject& arguments, CallDone done) const
{
    const auto key = m_key();
    if (!key)
        return done(Outcome::failed(MCPUpstreamError::notConnected(u"zulk"_s)));

    // An id that goes into a path: checked before anything is sent.
    auto ident = [&](const QString& parameter) -> std::optional<QString> {
        const auto value = mcpArg(arguments, parameter);
        if (value && ZulkApproval::isValidID(*value))
            return value;
        done(Outcome::failed(
            MCPUpstreamError::rpc(u"« "_s + parameter + u" » manque ou n'est pas un id Ruddo"_s)));
        return std::nullopt;
    };

    if (name == u"projets") {
        const QString search = mcpArg(arguments, u"cherche"_s).value_or(QString()).toLower();
        const QString status = mcpArg(arguments, u"statut"_s).value_or(QString()).toLower();
        json(request(u"projects"_s), *key, std::move(done),
            [search, status](const QJsonObject& reply) {
                QJsonArray list;
                for (const QJsonObject& project : objectsOf(reply.value(u"projects"_s))) {
                    if (list.size() == 50)
                        break;
                    const QJsonValue projectName = project.value(u"name"_s);
                    const QJsonValue projectStatus = project.value(u"status"_s);
                    if (!search.isEmpty() && !projectName.toString().toLower().contains(search))
                        continue;
                    if (!status.isEmpty()
                        && !(projectStatus.isString()
                            && projectStatus.toString().toLower() == status))
                        continue;
                    list.append(QJsonObject {
                        { u"id"_s, orEmpty(project, u"id"_s) },
                        { u"nom"_s, orEmpty(project, u"name"_s) },
                        { u"statut"_s, orEmpty(project, u"status"_s) },
                        { u"priorite"_s, orElse(project, u"priority"_s, 0) },
                        { u"taches"_s,
                            textOf(orElse(project, u"completed_count"_s, 0)) + u'/'
                                + textOf(orElse(project, u"subtask_count"_s, 0)) },
                        { u"ref"_s, u"vun:zulk-project/"_s + textOf(project.value(u"id"_s)) },
                    });
                }
                return mcpJSON(list);
            });
        return;
    }

    if (name == u"projet") {
        const auto id = ident(u"id"_s);
        if (!id)
            return;
        json(request(u"projects/"_s + *id), *key, std::move(done), [](const QJsonObject& reply) {
            const QJsonObject project = objectOf(reply.value(u"project"_s));
            QJsonArray missions;
            for (const QJsonObject& mission : objectsOf(reply.value(u"missions"_s))) {
                QJsonArray tasks;
                for (const QJsonObject& task : objectsOf(mission.value(u"subtasks"_s))) {
                    tasks.append(QJsonObject { { u"id"_s, orEmpty(task, u"id"_s) },
                        { u"titre"_s, orEmpty(task, u"title"_s) },
                        { u"statut"_s, orEmpty(task, u"status"_s) },
                        { u"role"_s, orEmpty(task, u"role"_s) } });
                }
                missions.append(QJsonObject { { u"id"_s, orEmpty(mission, u"id"_s) },
                    { u"titre"_s, orEmpty(mission, u"title"_s) },
                    { u"statut"_s, orEmpty(mission, u"status"_s) }, { u"taches"_s, tasks } });
            }
            return mcpJSON(QJsonObject { { u"id"_s, orEmpty(project, u"id"_s) },
                { u"nom"_s, orEmpty(project, u"name"_s) },
                { u"statut"_s, orEmpty(project, u"status"_s) },
                { u"description"_s, orEmpty(project, u"description"_s) },
                { u"missions"_s, missions } });
        });
        return;
    }

    if (name == u"runs") {
        bool readable = false;
        const qlonglong asked
            = mcpArg(arguments, u"limite"_s).value_or(QString()).toLongLong(&readable);
        const int limit = readable ? int(std::clamp<qlonglong>(asked, 1, 100)) : 20;
        json(request(u"runs?limit="_s + QString::number(limit)), *key, std::move(done),
            [limit](const QJsonObject& reply) {
                QJsonArray runs;
                for (const QJsonObject& run : objectsOf(reply.value(u"runs"_s))) {
                    if (runs.size() == limit)
                        break;
                    runs.append(run);
                }
                return mcpJSON(runs);
            });
        return;
    }

    if (name == u"couts") {
        json(request(u"costs/by-project"_s), *key, std::move(done), [](const QJsonObject& reply) {
            QList<QJsonObject> projects = objectsOf(reply.value(u"projects"_s));
            std::stable_sort(
                projects.begin(), projects.end(), [](const QJsonObject& a, const QJsonObject& b) {
                    return numberOr0(a.value(u"est_eur"_s)) > numberOr0(b.value(u"est_eur"_s));
                });
            QJsonArray list;
            for (const QJsonObject& project :
                projects.first(std::min<qsizetype>(projects.size(), 30))) {
                list.append(QJsonObject { { u"projet"_s, orEmpty(project, u"project_id"_s) },
                    { u"nom"_s, orEmpty(project, u"name"_s) },
                    { u"euros"_s, cents(project.value(u"est_eur"_s)) },
                    { u"heures"_s, cents(project.value(u"hours"_s)) } });
            }
            return mcpJSON(QJsonObject { { u"mois"_s, orEmpty(reply, u"month"_s) },
                { u"total_euros"_s, cents(objectOf(reply.value(u"total"_s)).value(u"est_eur"_s)) },
                { u"projets"_s, list } });
        });
        return;
    }

    if (name == u"approbations") {
        json(request(u"approvals"_s), *key, std::move(done), [](const QJsonObject& reply) {
            return mcpJSON(orElse(reply, u"approvals"_s, QJsonArray {}));
        });
        return;
    }

    if (name == u"creer_tache") {
        const QString role = mcpArg(arguments, u"role"_s).value_or(u"dev"_s);
        if (!roles().contains(role))
            return done(Outcome::failed(MCPUpstreamError::rpc(u"rôle inconnu : "_s + role)));
        const auto title = mcpArg(arguments, u"titre"_s);
        const auto prompt = mcpArg(arguments, u"consigne"_s);
        if (!title || !prompt)
            return done(Outcome::failed(MCPUpstreamError::rpc(u"titre et consigne sont requis"_s)));
        const auto project = ident(u"projet"_s);
        if (!project)
            return;
        const auto mission = ident(u"mission"_s);
        if (!mission)
            return;
        RunnerClient::Call post
            = request(u"projects/"_s + *project + u"/missions/"_s + *mission + u"/subtasks"_s);
        post.method = "POST";
        post.body
            = QJsonDocument(QJsonObject { { u"title"_s, *title }, { u"description"_s, *title },
                                { u"prompt"_s, *prompt }, { u"role"_s, role } })
                  .toJson(QJsonDocument::Compact);
        json(post, *key, std::move(done), [](const QJsonObject& reply) {
            const auto id = JsonRead::present(reply, u"id"_s);
            const QString text = id ? textOf(*id) : u"?"_s;
            return mcpText(
                u"Tâche ajoutée (id "_s + text + u"). Ruddo la lancera avec le projet."_s);
        });
        return;
    }

    if (name == u"approuver") {
        const QJsonValue given = arguments.value(u"accepter"_s);
        const bool approve
            = given.isBool() ? given.toBool() : mcpArg(arguments, u"accepter"_s) == u"true"_s;
        const auto id = ident(u"id"_s);
        if (!id)
            return;
        std::optional<RunnerClient::Call> approval
            = m_runner.approvalCall(*id, approve, u"tavio"_s);
        if (!approval)
            return done(Outcome::failed(MCPUpstreamError::badResponse()));
        send(*approval, *key, [approve, done = std::move(done)](MCPOutcome<MCPHttpReply> reply) {
            if (!reply.ok())
                return done(Outcome(reply.failure()));
            const int status = reply.value().status;
            if (status < 200 || status > 299)
                return done(Outcome::failed(MCPUpstreamError::http(status)));
            done(mcpText(approve ? u"Approuvé."_s : u"Refusé."_s));
        });
        return;
    }

    done(Outcome::failed(MCPUpstreamError::unknownTool(name)));
}
