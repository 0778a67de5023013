#include "VunLinks/QuickLink.h"

using namespace Qt::StringLiterals;

QJsonObject QuickLink::toJson() const
{
    QJsonObject object { { u"name"_s, name }, { u"url"_s, url } };
    if (app)
        object.insert(u"app"_s, *app);
    return object;
}

std::optional<QuickLink> QuickLink::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue name = object.value(u"name"_s);
    const QJsonValue url = object.value(u"url"_s);
    const QJsonValue app = object.value(u"app"_s);
    if (!name.isString() || !url.isString())
        return std::nullopt;
    if (!app.isUndefined() && !app.isNull() && !app.isString())
        return std::nullopt;
    QuickLink link { name.toString(), url.toString(), std::nullopt };
    if (app.isString())
        link.app = app.toString();
    return link;
}
