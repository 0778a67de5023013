#include "Family/HubTools.h"

#include "Base/Json.h"
#include "Base/Text.h"
#include "Family/FamilyRead.h"

#include <QJsonArray>
#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A mission's status as lower-case text: a number in decimal, a missing status empty.
QString statusText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString().toLower();
    if (value.isDouble()) {
        if (const auto integer = JsonRead::integer(value))
            return QString::number(*integer);
        return QString::number(value.toDouble(), 'g', 17);
    }
    if (value.isBool())
        return value.toBool() ? u"1"_s : u"0"_s;
    return QString();
}

} // namespace

const QSet<QString>& finishedStatuses()
{
    static const QSet<QString> statuses { u"4"_s, u"5"_s, u"7"_s, u"completed"_s, u"archived"_s,
        u"cancelled"_s };
    return statuses;
}

QString toString(McpFailure::Kind kind)
{
    switch (kind) {
    case McpFailure::Kind::rpc:
        return u"rpc"_s;
    case McpFailure::Kind::tool:
        return u"tool"_s;
    case McpFailure::Kind::badResponse:
        return u"badResponse"_s;
    }
    return QString();
}

QString McpFailure::description() const
{
    switch (m_kind) {
    case Kind::rpc:
        return u"Orbeline a refusé la demande ("_s + m_text + u")."_s;
    case Kind::tool:
        return u"Orbeline n'a pas pu répondre : "_s + m_text;
    case Kind::badResponse:
        break;
    }
    return u"Réponse de Orbeline illisible."_s;
}

QJsonObject mcpCallBody(const QString& tool, const QJsonObject& arguments, qint64 id)
{
    return QJsonObject { { u"jsonrpc"_s, u"2.0"_s }, { u"id"_s, id },
        { u"method"_s, u"tools/call"_s },
        { u"params"_s, QJsonObject { { u"name"_s, tool }, { u"arguments"_s, arguments } } } };
}

QJsonObject mcpToolResult(const QByteArray& body)
{
    const std::optional<QJsonObject> document = JsonRead::object(body);
    if (!document)
        throw McpFailure::badResponse();
    const QJsonObject root = *document;
    if (const QJsonValue rpcError = root.value(u"error"_s); rpcError.isObject()) {
        const QJsonValue message = rpcError.toObject().value(u"message"_s);
        throw McpFailure::rpc(message.isString() ? message.toString() : u"erreur"_s);
    }
    const QJsonValue result = root.value(u"result"_s);
    if (!result.isObject())
        throw McpFailure::badResponse();
    const auto content = FamilyRead::objects(result.toObject().value(u"content"_s));
    if (!content)
        throw McpFailure::badResponse();
    const auto entry
        = std::find_if(content->cbegin(), content->cend(), [](const QJsonObject& item) {
              const QJsonValue type = item.value(u"type"_s);
              return type.isString() && type.toString() == u"text";
          });
    if (entry == content->cend())
        throw McpFailure::badResponse();
    const QJsonValue text = entry->value(u"text"_s);
    if (!text.isString())
        throw McpFailure::badResponse();
    const QJsonValue isError = result.toObject().value(u"isError"_s);
    if (isError.isBool() && isError.toBool())
        throw McpFailure::tool(text.toString());
    const std::optional<QJsonObject> payload = JsonRead::object(text.toString().toUtf8());
    if (!payload)
        throw McpFailure::badResponse();
    return *payload;
}

QList<CompanyFound> companiesFound(const QJsonObject& result)
{
    QList<CompanyFound> out;
    for (const QJsonObject& entry :
        FamilyRead::objects(result.value(u"companies"_s)).value_or(QList<QJsonObject>())) {
        const auto id = JsonRead::integerOrText(entry.value(u"id"_s));
        const QJsonValue name = entry.value(u"name"_s);
        if (id && name.isString())
            out.append({ *id, name.toString() });
    }
    return out;
}

std::optional<QString> companyCard(
    const QJsonObject& company, const std::optional<QJsonObject>& missions)
{
    const QJsonValue found = company.value(u"found"_s);
    if (found.isBool() && !found.toBool())
        return std::nullopt;
    const QJsonValue record = company.value(u"company"_s);
    if (!record.isObject() || !record.toObject().value(u"name"_s).isString())
        return std::nullopt;
    const QJsonObject fields = record.toObject();
    const QString name = fields.value(u"name"_s).toString();
    const auto field
        = [&](const QString& key) { return FamilyRead::filledText(fields.value(key)); };

    QStringList lines { u"Fiche « "_s + name + u" » dans Orbeline"_s };
    if (const auto legal = field(u"legal_name"_s); legal && *legal != name)
        lines.append(u"Raison sociale : "_s + *legal);
    const std::pair<const char16_t*, const char16_t*> labelled[] = {
        { u"Secteur : ", u"industry" },
        { u"Site : ", u"website" },
        { u"SIRET : ", u"registration_number" },
        { u"TVA : ", u"vat_number" },
    };
    for (const auto& [label, key] : labelled) {
        if (const auto value = field(QString::fromUtf16(key)))
            lines.append(QString::fromUtf16(label) + *value);
    }
    if (const auto contacts = JsonRead::integerOrText(fields.value(u"person_count"_s)))
        lines.append(u"Contacts : "_s + QString::number(*contacts));
    if (const auto notes = field(u"description"_s))
        lines.append(u"Notes : "_s + Text::prefix(*notes, 600));
    if (missions) {
        QStringList running;
        for (const QJsonObject& mission :
            FamilyRead::objects(missions->value(u"missions"_s)).value_or(QList<QJsonObject>())) {
            if (finishedStatuses().contains(statusText(mission.value(u"status"_s))))
                continue;
            if (const auto title = FamilyRead::filledText(mission.value(u"title"_s)))
                running.append(*title);
        }
        lines.append(
            u"Projets en cours : "_s + (running.isEmpty() ? u"aucun"_s : running.join(u", "_s)));
    }
    return lines.join(u'\n');
}
