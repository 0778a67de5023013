#include "Time/HubJson.h"

#include "Base/Json.h"

using namespace Qt::StringLiterals;

namespace HubJson {

std::optional<QJsonObject> unwrapped(const QByteArray& reply)
{
    const std::optional<QJsonObject> document = JsonRead::object(reply);
    if (!document)
        return std::nullopt;
    const QJsonObject top = *document;
    const QJsonValue data = top.value(u"data"_s);
    if (!data.isObject())
        return top;
    const QJsonValue attributes = data.toObject().value(u"attributes"_s);
    return attributes.isObject() ? attributes.toObject() : data.toObject();
}

} // namespace HubJson
