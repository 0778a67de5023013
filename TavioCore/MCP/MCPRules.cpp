#include "MCP/MCPRules.h"

#include "Base/FileStore.h"
#include "Base/Json.h"
#include "Base/TavioHome.h"

#include <QJsonObject>
#include <QRandomGenerator>

#include <algorithm>

using namespace Qt::StringLiterals;

QString toString(MCPDecision decision)
{
    switch (decision) {
    case MCPDecision::allow:
        return u"allow"_s;
    case MCPDecision::ask:
        return u"ask"_s;
    case MCPDecision::deny:
        break;
    }
    return u"deny"_s;
}

template<> std::optional<MCPDecision> fromString<MCPDecision>(const QString& raw)
{
    for (MCPDecision decision : allMCPDecisions()) {
        if (toString(decision) == raw)
            return decision;
    }
    return std::nullopt;
}

QString title(MCPDecision decision)
{
    switch (decision) {
    case MCPDecision::allow:
        return u"Autoriser"_s;
    case MCPDecision::ask:
        return u"Demander"_s;
    case MCPDecision::deny:
        break;
    }
    return u"Refuser"_s;
}

QList<MCPDecision> allMCPDecisions()
{
    return { MCPDecision::allow, MCPDecision::ask, MCPDecision::deny };
}

namespace {

// A missing member and a null one both read as no decisions.
std::optional<QMap<QString, MCPDecision>> decisions(
    const QJsonObject& client, const QString& name, const QString& key, QString& why)
{
    QMap<QString, MCPDecision> map;
    const auto value = JsonRead::present(client, key);
    if (!value)
        return map;
    if (!value->isObject()) {
        why = u"« %1 » du client « %2 » n'est pas un objet"_s.arg(key, name);
        return std::nullopt;
    }
    const QJsonObject object = value->toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto decision
            = it.value().isString() ? fromString<MCPDecision>(it.value().toString()) : std::nullopt;
        if (!decision) {
            why = u"le client « %1 » donne à « %2 » une décision autre que allow, ask ou deny"_s
                      .arg(name, it.key());
            return std::nullopt;
        }
        map.insert(it.key(), *decision);
    }
    return map;
}

Json encodeMap(const QMap<QString, MCPDecision>& map)
{
    Json object = Json::object();
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), Json(toString(it.value())));
    return object;
}

} // namespace

MCPRules MCPRules::standard()
{
    MCPRules rules;
    for (const QString& name : { u"claude-code"_s, u"codex"_s, u"zulk-agent"_s })
        rules.clients.insert(name, Client {});
    return rules;
}

QString MCPRules::url()
{
    return TavioHome::file(u"mcp-rules.json"_s);
}

MCPRules MCPRules::load(const QString& path)
{
    const FileStore::Read read = FileStore::read(path);
    if (!read.ok())
        return standard();
    return decode(read.bytes).value_or(MCPRules {});
}

std::optional<MCPRules> MCPRules::decode(const QByteArray& bytes)
{
    QString why;
    return decode(bytes, why);
}

std::optional<QString> MCPRules::problem(const QByteArray& bytes)
{
    QString why;
    if (decode(bytes, why))
        return std::nullopt;
    return why;
}

std::optional<MCPRules> MCPRules::decode(const QByteArray& bytes, QString& why)
{
    int offset = 0;
    const std::optional<QJsonValue> document = JsonRead::parse(bytes, &offset);
    if (!document) {
        why = u"ce n'est pas du JSON à l'octet %1"_s.arg(offset);
        return std::nullopt;
    }
    if (!document->isObject()) {
        why = u"ce n'est pas un objet JSON"_s;
        return std::nullopt;
    }
    const QJsonObject root = document->toObject();
    const QJsonValue clients = root.value(u"clients"_s);
    if (!clients.isObject()) {
        why = u"« clients » manque ou n'est pas un objet"_s;
        return std::nullopt;
    }

    MCPRules rules;
    const QJsonObject clientObjects = clients.toObject();
    for (auto it = clientObjects.begin(); it != clientObjects.end(); ++it) {
        if (!it.value().isObject()) {
            why = u"le client « %1 » n'est pas un objet"_s.arg(it.key());
            return std::nullopt;
        }
        const QJsonObject object = it.value().toObject();
        const auto upstreams = decisions(object, it.key(), u"upstreams"_s, why);
        if (!upstreams)
            return std::nullopt;
        const auto tools = decisions(object, it.key(), u"tools"_s, why);
        if (!tools)
            return std::nullopt;
        rules.clients.insert(it.key(), Client { *upstreams, *tools });
    }
    if (!JsonRead::optional(root, u"askSeconds"_s, rules.askSeconds, JsonRead::integer)) {
        why = u"« askSeconds » n'est pas un nombre entier"_s;
        return std::nullopt;
    }
    return rules;
}

QByteArray MCPRules::encode() const
{
    Json clientObjects = Json::object();
    for (auto it = clients.begin(); it != clients.end(); ++it) {
        Json client = Json::object();
        client.insert(u"tools"_s, encodeMap(it.value().tools));
        client.insert(u"upstreams"_s, encodeMap(it.value().upstreams));
        clientObjects.insert(it.key(), client);
    }
    Json root = Json::object();
    root.insertIf(u"askSeconds"_s, askSeconds);
    root.insert(u"clients"_s, clientObjects);
    JsonFormat format;
    format.pretty = true;
    format.sortKeys = true;
    return JsonWriter::write(root, format) + '\n';
}

void MCPRules::save(const QString& path) const
{
    FileStore::write({ path, &MCPRules::problem, FileStore::Store::Damaged::setAside }, encode());
}

bool MCPRules::update(const QString& path, const std::function<bool(MCPRules&)>& change)
{
    bool usable = false;
    FileStore::update({ path, &MCPRules::problem, FileStore::Store::Damaged::setAside },
        [&](const FileStore::Current& current) -> std::optional<QByteArray> {
            if (current.damaged())
                return std::nullopt;
            usable = true;
            MCPRules rules
                = current.ok() ? decode(current.bytes).value_or(MCPRules {}) : standard();
            if (!change(rules))
                return std::nullopt;
            return rules.encode();
        });
    return usable;
}

std::chrono::seconds MCPRules::askTimeout() const
{
    if (!askSeconds)
        return std::chrono::seconds(60);
    return std::chrono::seconds(std::clamp<qint64>(*askSeconds, 1, 600));
}

MCPDecision MCPRules::decision(
    const QString& client, const QString& tool, const QString& upstream, bool readOnly) const
{
    const auto found = clients.constFind(client);
    if (found == clients.constEnd())
        return MCPDecision::deny;
    if (const auto rule = found->tools.constFind(tool); rule != found->tools.constEnd())
        return *rule;
    if (const auto rule = found->upstreams.constFind(upstream); rule != found->upstreams.constEnd())
        return *rule;
    return readOnly ? MCPDecision::allow : MCPDecision::ask;
}

bool MCPRules::isValidClient(const QString& name)
{
    if (name.isEmpty() || name.size() > 32)
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        const bool alnum = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
        if (!alnum && !(c == u'-' && i > 0))
            return false;
    }
    return true;
}

QString MCPRules::newToken()
{
    QString token;
    token.reserve(64);
    QRandomGenerator* random = QRandomGenerator::system();
    for (int i = 0; i < 32; ++i) {
        const quint32 byte = random->bounded(256u);
        token += QString::asprintf("%02x", byte);
    }
    return token;
}
