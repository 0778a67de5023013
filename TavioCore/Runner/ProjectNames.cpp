#include "Runner/ProjectNames.h"

#include <QCollator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>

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

QList<QPair<QString, QString>> projectList(const QByteArray& reply)
{
    QList<QPair<QString, QString>> pairs;
    const QHash<QString, QString> names = projectNames(reply);
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        pairs.append({ it.key(), it.value() });
    QCollator collator(QLocale(QLocale::French, QLocale::France));
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(pairs.begin(), pairs.end(), [&collator](const auto& a, const auto& b) {
        return collator.compare(a.second, b.second) < 0;
    });
    return pairs;
}
