#include "MCP/MCPHub.h"

#include "Base/Json.h"
#include "MCP/MCPAwait.h"
#include "MCP/MCPTool.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QTimer>

#include <atomic>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// --- The request's id, byte for byte: a parsed number would lose "1.0" or 2^63.

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

void skipBlanks(const QByteArray& text, qsizetype& i)
{
    while (i < text.size() && isBlank(text[i]))
        ++i;
}

// From an opening quote to just past its closing quote; false when it never closes.
bool skipString(const QByteArray& text, qsizetype& i)
{
    for (++i; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"') {
            ++i;
            return true;
        }
    }
    return false;
}

bool skipValue(const QByteArray& text, qsizetype& i)
{
    if (i >= text.size())
        return false;
    const char first = text[i];
    if (first == '"')
        return skipString(text, i);
    if (first == '{' || first == '[') {
        int depth = 0;
        while (i < text.size()) {
            const char c = text[i];
            if (c == '"') {
                if (!skipString(text, i))
                    return false;
                continue;
            }
            if (c == '{' || c == '[')
                ++depth;
            else if (c == '}' || c == ']') {
                if (--depth == 0) {
                    ++i;
                    return true;
                }
            }
            ++i;
        }
        return false;
    }
    const qsizetype start = i;
    while (
        i < text.size() && !isBlank(text[i]) && text[i] != ',' && text[i] != '}' && text[i] != ']')
        ++i;
    return i > start;
}

bool keyIsId(const QByteArray& quoted)
{
    if (quoted == "\"id\"")
        return true;
    if (!quoted.contains('\\'))
        return false;
    const QJsonDocument key = QJsonDocument::fromJson('[' + quoted + ']');
    return key.array().first().toString() == u"id"_s;
}

// The raw text of the last "id" member of a top-level object (the one the parser keeps).
std::optional<QByteArray> rawId(const QByteArray& body)
{
    qsizetype i = 0;
    if (body.startsWith("\xEF\xBB\xBF"))
        i = 3;
    skipBlanks(body, i);
    if (i >= body.size() || body[i] != '{')
        return std::nullopt;
    ++i;
    skipBlanks(body, i);
    std::optional<QByteArray> found;
    if (i < body.size() && body[i] == '}')
        return found;
    while (i < body.size()) {
        const qsizetype keyStart = i;
        if (body[i] != '"' || !skipString(body, i))
            return std::nullopt;
        const QByteArray key = body.mid(keyStart, i - keyStart);
        skipBlanks(body, i);
        if (i >= body.size() || body[i] != ':')
            return std::nullopt;
        ++i;
        skipBlanks(body, i);
        const qsizetype valueStart = i;
        if (!skipValue(body, i))
            return std::nullopt;
        if (keyIsId(key))
            found = body.mid(valueStart, i - valueStart);
        skipBlanks(body, i);
        if (i < body.size() && body[i] == ',') {
            ++i;
            skipBlanks(body, i);
            continue;
        }
        return i < body.size() && body[i] == '}' ? found : std::nullopt;
    }
    return std::nullopt;
}

QByteArray compact(const QJsonValue& value)
{
    // QJsonDocument holds only objects and arrays: wrap, then take the brackets off.
    const QByteArray text = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

// The id as received; the parsed value written again if the scan disagrees with the parser.
QByteArray idText(const QByteArray& body, const QJsonObject& request)
{
    if (const auto raw = rawId(body))
        return *raw;
    return compact(request.value(u"id"));
}

// What JSON text can hold: no NaN or infinity (Qt would write them as null).
bool holdable(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Double:
        return std::isfinite(value.toDouble());
    case QJsonValue::Array:
        for (const QJsonValue& item : value.toArray()) {
            if (!holdable(item))
                return false;
        }
        return true;
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!holdable(it.value()))
                return false;
        }
        return true;
    }
    default:
        return true;
    }
}

QByteArray errorReply(const QByteArray& id, int code, const QString& message)
{
    const QJsonObject error { { u"code"_s, code }, { u"message"_s, message } };
    return "{\"jsonrpc\":\"2.0\",\"id\":" + id + ",\"error\":" + compact(error) + '}';
}

// The result written out; nothing when JSON cannot hold it.
std::optional<QByteArray> resultText(const QJsonObject& result)
{
    if (!holdable(result))
        return std::nullopt;
    return compact(result);
}

QByteArray successReply(const QByteArray& id, const std::optional<QByteArray>& result)
{
    if (!result)
        return errorReply(id, -32603, u"Internal error"_s);
    return "{\"jsonrpc\":\"2.0\",\"id\":" + id + ",\"result\":" + *result + '}';
}

QByteArray successReply(const QByteArray& id, const QJsonObject& result)
{
    return successReply(id, resultText(result));
}

QJsonObject toolError(const QString& text)
{
    return mcpText(text, true);
}

QString refusal(const QString& reason)
{
    return u"Refusé : "_s + reason + u". Ne relance pas cet appel sans qu'on te le demande."_s;
}

} // namespace

QString toString(MCPHub::Decision decision)
{
    switch (decision) {
    case MCPHub::Decision::allow:
        return u"allow"_s;
    case MCPHub::Decision::session:
        return u"session"_s;
    case MCPHub::Decision::askYes:
        return u"ask:yes"_s;
    case MCPHub::Decision::askNo:
        return u"ask:no"_s;
    case MCPHub::Decision::askTimeout:
        return u"ask:timeout"_s;
    case MCPHub::Decision::deny:
        break;
    }
    return u"deny"_s;
}

const QStringList& MCPHub::protocolVersions()
{
    static const QStringList versions { u"2025-11-25"_s, u"2025-06-18"_s, u"2025-03-26"_s,
        u"2024-11-05"_s };
    return versions;
}

QString MCPHub::instructions()
{
    return u"Tavio relaie les outils de l'ordinateur de l'agence (tavio_*), de Orbeline "
           u"(orbeline_*), d\u2019Ruddo (zulk_*) et ouvre les fiches dans les apps VUN "
           u"(vun_ouvrir_*, par référence vun:<sorte>/<id>). Certains outils demandent une "
           u"confirmation à la personne devant l'ordinateur : attends la réponse, ne relance "
           u"pas un appel refusé."_s;
}

MCPHub::MCPHub(Upstreams upstreams, RulesSource rules, Confirm confirm, Clock& clock,
    Session session, Log log, QObject* parent)
    : QObject(parent)
    , m_upstreams(std::move(upstreams))
    , m_rules(std::move(rules))
    , m_confirm(std::move(confirm))
    , m_session(std::move(session))
    , m_log(std::move(log))
    , m_clock(clock)
{
}

MCPHub::~MCPHub() = default;

QCoro::Task<std::optional<QByteArray>> MCPHub::handle(QByteArray body, QString client)
{
    const std::optional<QJsonValue> document = JsonRead::parse(body);
    if (!document)
        co_return errorReply("null", -32700, u"Parse error"_s);
    if (!document->isObject())
        co_return errorReply("null", -32600, u"Invalid Request"_s);

    const QJsonObject request = document->toObject();
    const bool hasId = request.contains(u"id");
    const QByteArray id = hasId ? idText(body, request) : QByteArray("null");
    if (request.value(u"jsonrpc") != QJsonValue(u"2.0"_s) || !request.value(u"method").isString())
        co_return errorReply(id, -32600, u"Invalid Request"_s);
    if (!hasId)
        co_return std::nullopt;

    const QString method = request.value(u"method").toString();
    const QJsonObject params = request.value(u"params").toObject();

    if (method == u"initialize") {
        const QJsonValue asked = params.value(u"protocolVersion");
        const QString version = asked.isString() && protocolVersions().contains(asked.toString())
            ? asked.toString()
            : protocolVersions().first();
        const QJsonObject result {
            { u"protocolVersion"_s, version },
            { u"capabilities"_s,
                QJsonObject { { u"tools"_s, QJsonObject { { u"listChanged"_s, false } } } } },
            { u"serverInfo"_s,
                QJsonObject { { u"name"_s, u"tavio"_s }, { u"title"_s, u"Tavio"_s },
                    { u"version"_s, u"1"_s } } },
            { u"instructions"_s, instructions() },
        };
        co_return successReply(id, result);
    }
    if (method == u"ping")
        co_return successReply(id, QJsonObject {});
    if (method == u"tools/list") {
        QCoro::Task<std::optional<QByteArray>> running = listing(client);
        const std::optional<QByteArray> result = co_await running;
        co_return successReply(id, result);
    }
    if (method == u"tools/call") {
        const QJsonValue name = params.value(u"name");
        if (!name.isString())
            co_return errorReply(id, -32602, u"tools/call requires a name"_s);
        const QString exposed = name.toString();
        if (!m_catalog.contains(exposed)) {
            QCoro::Task<void> refreshing = refresh();
            co_await refreshing;
        }
        const auto found = m_catalog.constFind(exposed);
        if (found == m_catalog.constEnd())
            co_return errorReply(id, -32602, u"Unknown tool: "_s + exposed);
        const Entry entry = found.value();
        const QJsonObject arguments = params.value(u"arguments").toObject();
        // Named values only around co_await: GCC 12 mishandles temporaries there.
        QCoro::Task<QJsonObject> running = call(entry, exposed, arguments, client);
        const QJsonObject result = co_await running;
        co_return successReply(id, result);
    }
    co_return errorReply(id, -32601, u"Method not found: "_s + method);
}

QCoro::Task<std::optional<QByteArray>> MCPHub::listing(QString client)
{
    QCoro::Task<void> refreshing = refresh();
    co_await refreshing;
    const MCPRules rules = m_rules();
    const auto mine = rules.clients.constFind(client);
    const std::optional<MCPRules::Client> own
        = mine == rules.clients.constEnd() ? std::nullopt : std::optional(*mine);
    // The same tools under the same rules give the same list: written out once.
    const auto known = m_listings.constFind(client);
    if (known != m_listings.constEnd() && known->catalog == m_catalogVersion && known->rules == own)
        co_return known->result;

    QJsonArray tools;
    for (const QString& name : std::as_const(m_order)) {
        const auto found = m_catalog.constFind(name);
        if (found == m_catalog.constEnd())
            continue;
        if (rules.decision(client, name, found->upstream, found->readOnly) != MCPDecision::deny)
            tools.append(found->wire);
    }
    const std::optional<QByteArray> result = resultText(QJsonObject { { u"tools"_s, tools } });
    m_listings.insert(client, Listing { m_catalogVersion, own, result });
    co_return result;
}

QCoro::Task<QList<MCPToolInfo>> MCPHub::toolInfos(bool refreshFirst)
{
    if (refreshFirst || m_catalog.isEmpty()) {
        QCoro::Task<void> refreshing = refresh();
        co_await refreshing;
    }
    QList<MCPToolInfo> infos;
    for (const QString& name : std::as_const(m_order)) {
        const auto found = m_catalog.constFind(name);
        if (found == m_catalog.constEnd())
            continue;
        const QJsonValue description = found->wire.value(u"description");
        infos.append({ name, found->upstream, found->readOnly,
            description.isString() ? description.toString() : QString() });
    }
    co_return infos;
}

namespace {

using ToolsOutcome = MCPOutcome<MCPUpstream::Tools>;

// Every upstream's list, fetched at once; answers when the last one has. The answers are kept
// in arrival order, nothing for an upstream that failed.
struct Gathered {
    QList<std::pair<QString, std::optional<MCPUpstream::Tools>>> answers;
};

struct GatherState {
    std::atomic<qsizetype> left { 0 };
    QMutex lock;
    Gathered gathered;
};

} // namespace

QCoro::Task<void> MCPHub::refresh()
{
    const Upstreams upstreams = m_upstreams;
    Upstreams asked;
    for (const auto& upstream : upstreams) {
        if (!(upstream->fixedTools() && m_fixed.contains(upstream->id())))
            asked.append(upstream);
    }
    Gathered gathered;
    if (!asked.isEmpty()) {
        MCPAwait<Gathered> fetching(this, [asked](MCPAwait<Gathered>::Done done) {
            auto state = std::make_shared<GatherState>();
            state->left = asked.size();
            for (const auto& upstream : asked) {
                const QString id = upstream->id();
                auto answered = [state, id, done](ToolsOutcome outcome) {
                    {
                        QMutexLocker locker(&state->lock);
                        state->gathered.answers.append(
                            { id, outcome.ok() ? std::optional(outcome.value()) : std::nullopt });
                    }
                    if (--state->left == 0)
                        done(std::move(state->gathered));
                };
                try {
                    upstream->tools(answered);
                } catch (...) {
                    answered(ToolsOutcome(std::current_exception()));
                }
            }
        });
        gathered = co_await fetching;
    }

    QHash<QString, std::optional<MCPUpstream::Tools>> lists;
    for (const auto& upstream : upstreams) {
        if (const auto fixed = m_fixed.constFind(upstream->id()); fixed != m_fixed.constEnd())
            lists.insert(upstream->id(), *fixed);
    }
    for (const auto& [id, list] : std::as_const(gathered.answers)) {
        if (list)
            lists.insert(id, list);
        else
            lists.remove(id);
    }
    for (const auto& upstream : upstreams) {
        const auto list = lists.constFind(upstream->id());
        if (upstream->fixedTools() && list != lists.constEnd() && *list)
            m_fixed.insert(upstream->id(), **list);
    }

    // The list each upstream stands for: this time's answer, else (it failed) its last known
    // tools, else none at all.
    QHash<QString, std::optional<MCPUpstream::Tools>> effective;
    for (const auto& upstream : upstreams) {
        const QString id = upstream->id();
        const auto list = lists.constFind(id);
        effective.insert(id, list != lists.constEnd() ? *list : m_built.value(id));
    }
    if (m_everBuilt && effective == m_built)
        co_return;

    QHash<QString, Entry> catalog;
    QStringList order;
    for (const auto& upstream : upstreams) {
        const QString id = upstream->id();
        const std::optional<MCPUpstream::Tools>& list = effective[id];
        if (!list)
            continue;
        for (const QJsonObject& definition : *list) {
            const QJsonValue original = definition.value(u"name");
            if (!original.isString())
                continue;
            const QString exposed = id + u'_' + original.toString();
            QJsonObject wire = definition;
            wire.insert(u"name"_s, exposed);
            const QJsonValue hint
                = definition.value(u"annotations").toObject().value(u"readOnlyHint");
            catalog.insert(
                exposed, { id, original.toString(), hint.isBool() && hint.toBool(), wire });
            order.append(exposed);
        }
    }
    m_catalog = std::move(catalog);
    m_order = std::move(order);
    m_built = std::move(effective);
    m_everBuilt = true;
    ++m_catalogVersion;
    m_listings.clear();
}

QCoro::Task<QJsonObject> MCPHub::call(
    Entry entry, QString name, QJsonObject arguments, QString client)
{
    const qint64 started = m_clock.elapsedMs();
    const MCPRules rules = m_rules();
    Decision decision = Decision::deny;
    switch (rules.decision(client, name, entry.upstream, entry.readOnly)) {
    case MCPDecision::allow:
        decision = Decision::allow;
        break;
    case MCPDecision::deny:
        decision = Decision::deny;
        break;
    case MCPDecision::ask:
        if (m_session && m_session(MCPGrant { client, name })) {
            decision = Decision::session;
            break;
        }
        const MCPAsk question { client, name, mcpSummary(arguments, mcpSummaryLimit) };
        const std::chrono::milliseconds timeout = rules.askTimeout();
        QCoro::Task<std::optional<bool>> asking = ask(question, timeout);
        const std::optional<bool> answer = co_await asking;
        decision = !answer ? Decision::askTimeout : *answer ? Decision::askYes : Decision::askNo;
        break;
    }

    auto logged = [&](bool ok, std::optional<QString> error) {
        if (m_log)
            m_log(MCPLogEntry { m_clock.now(), client, name, toString(decision), ok,
                m_clock.elapsedMs() - started, std::move(error) });
    };

    if (decision == Decision::allow || decision == Decision::session
        || decision == Decision::askYes) {
        std::shared_ptr<const MCPUpstream> upstream;
        for (const auto& candidate : std::as_const(m_upstreams)) {
            if (candidate->id() == entry.upstream) {
                upstream = candidate;
                break;
            }
        }
        using CallOutcome = MCPOutcome<QJsonObject>;
        MCPAwait<CallOutcome> calling(this,
            [upstream, id = entry.upstream, original = entry.original, arguments](
                MCPAwait<CallOutcome>::Done done) {
                if (!upstream)
                    return done(CallOutcome::failed(MCPUpstreamError::notConnected(id)));
                try {
                    upstream->call(original, arguments, done);
                } catch (...) {
                    done(CallOutcome(std::current_exception()));
                }
            });
        const CallOutcome result = co_await calling;
        if (!result.ok()) {
            const QString description = result.description();
            logged(false, description);
            co_return toolError(entry.upstream + u" n'a pas pu répondre : "_s + description);
        }
        const QJsonValue isError = result.value().value(u"isError");
        logged(!(isError.isBool() && isError.toBool()), std::nullopt);
        co_return result.value();
    }

    logged(false, std::nullopt);
    if (decision == Decision::askTimeout)
        co_return toolError(refusal(u"personne n'a répondu à temps"_s));
    if (decision == Decision::askNo)
        co_return toolError(refusal(u"la personne a refusé"_s));
    co_return toolError(refusal(u"les règles de Tavio l'interdisent"_s));
}

namespace {

struct AskState {
    std::atomic<bool> finished { false };
    MCPHub::Cancel cancel;
};

} // namespace

QCoro::Task<std::optional<bool>> MCPHub::ask(MCPAsk question, std::chrono::milliseconds timeout)
{
    if (!m_confirm)
        co_return false;
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    const Confirm confirm = m_confirm;
    MCPAwait<std::optional<bool>> answering(
        this, [timer, timeout, confirm, question](MCPAwait<std::optional<bool>>::Done done) {
            auto state = std::make_shared<AskState>();
            // Whichever comes first, the answer or the time-out, is the only one heard.
            QObject::connect(timer, &QTimer::timeout, timer, [state, done] {
                if (state->finished.exchange(true))
                    return;
                done(std::nullopt);
                if (state->cancel)
                    state->cancel();
            });
            timer->start(timeout);
            ConfirmDone answered = [state, done](bool allowed) {
                if (!state->finished.exchange(true))
                    done(allowed);
            };
            try {
                state->cancel = confirm(question, answered);
            } catch (...) {
                answered(false);
            }
        });
    const std::optional<bool> answer = co_await answering;
    delete timer;
    co_return answer;
}
