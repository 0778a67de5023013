#include "Runner/ProjectCost.h"

#include "Base/Json.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

QList<ProjectCost> parseCosts(const QByteArray& reply)
{
    const std::optional<QJsonObject> document = JsonRead::object(reply);
    if (!document)
        return {};
    const QJsonValue projects = document->value(u"projects"_s);
    if (!projects.isArray())
        return {};
    QList<ProjectCost> costs;
    for (const QJsonValue& element : projects.toArray()) {
        if (!element.isObject())
            return {};
        const QJsonObject entry = element.toObject();
        ProjectCost cost;
        cost.id = entry.value(u"project_id"_s).toString();
        cost.name = entry.value(u"name"_s).toString();
        cost.hours = JsonRead::number(entry.value(u"hours"_s)).value_or(0);
        cost.eur = JsonRead::number(entry.value(u"est_eur"_s)).value_or(0);
        // A fraction or a number past the integer range counts as unknown, not as a wrapped value.
        cost.tokens
            = JsonRead::integer(entry.value(u"tokens"_s).toObject().value(u"total"_s)).value_or(0);
        costs.append(cost);
    }
    return costs;
}
