#include "Time/HubJson.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace HubJson {

std::optional<QJsonObject> unwrapped(const QByteArray& reply)
{
    const QJsonDocument document = QJsonDocument::fromJson(reply);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject top = document.object();
    const QJsonValue data = top.value(u"data"_s);
    if (!data.isObject())
        return top;
    const QJsonValue attributes = data.toObject().value(u"attributes"_s);
    return attributes.isObject() ? attributes.toObject() : data.toObject();
}

} // namespace HubJson
