#include "Runner/ProjectNames.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

QHash<QString, QString> projectNames(const QByteArray& reply)
{
    QHash<QString, QString> names;
    const QJsonDocument document = QJsonDocument::fromJson(reply);
    if (!document.isObject())
        return names;
    const QJsonValue projects = document.object().value(u"projects"_s);
    if (!projects.isArray())
        return names;
    for (const QJsonValue& item : projects.toArray()) {
        // One element that is not an object makes the whole list unreadable.
        if (!item.isObject())
            return {};
        const QJsonValue id = item.toObject().value(u"id"_s);
        const QJsonValue name = item.toObject().value(u"name"_s);
        if (id.isString() && name.isString())
            names.insert(id.toString(), name.toString());
    }
    return names;
}
