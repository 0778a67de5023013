#include "Time/HubJson.h"

#include "Base/Json.h"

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

std::optional<qint64> integer(const QJsonValue& value)
{
    if (value.isDouble())
        return JsonRead::integer(value);
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    qsizetype i = !text.isEmpty() && (text[0] == u'+' || text[0] == u'-') ? 1 : 0;
    if (i == text.size())
        return std::nullopt;
    for (; i < text.size(); ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    bool ok = false;
    const qint64 number = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return number;
}

} // namespace HubJson
