#include "Hub/HubRecords.h"

#include "Base/Fold.h"
#include "Base/Json.h"
#include "Base/Text.h"
#include "Family/FamilyAnswer.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QJsonObject withId(const QJsonObject& record, const QJsonObject& attributes)
{
    QJsonObject result = attributes;
    if (record.contains(u"id"_s))
        result.insert(u"id"_s, record.value(u"id"_s));
    else if (!attributes.contains(u"id"_s))
        result.insert(u"id"_s, QString());
    return result;
}

QStringList nameWords(const QString& name)
{
    QStringList words = fold(name).split(u' ', Qt::SkipEmptyParts);
    std::sort(words.begin(), words.end());
    return words;
}

} // namespace

std::optional<QJsonObject> apiItem(const QByteArray& data)
{
    const std::optional<QJsonObject> document = JsonRead::object(data);
    if (!document)
        return std::nullopt;
    const QJsonObject top = *document;
    const QJsonValue inner = top.value(u"data"_s);
    const QJsonObject item = inner.isObject() ? inner.toObject() : top;
    const QJsonValue attributes = item.value(u"attributes"_s);
    if (attributes.isObject())
        return withId(item, attributes.toObject());
    return item;
}

std::optional<QList<QJsonObject>> apiList(const QByteArray& data)
{
    return apiRows(data);
}

std::optional<qint64> integer(const QJsonValue& value)
{
    // The hub's reader cuts a fraction toward zero where the others refuse it.
    if (value.isDouble() && !JsonRead::integer(value))
        return JsonRead::integer(QJsonValue(std::trunc(value.toDouble())));
    return JsonRead::integerOrText(value);
}

std::optional<QString> text(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QString trimmed = Text::trimmed(value.toString());
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<QJsonObject> personNamed(const QString& name, const QList<QJsonObject>& persons)
{
    const QStringList wanted = nameWords(name);
    if (wanted.isEmpty())
        return std::nullopt;
    for (const QJsonObject& person : persons) {
        const QString full = person.value(u"first_name"_s).toString() + u' '
            + person.value(u"last_name"_s).toString();
        if (nameWords(full) == wanted)
            return person;
    }
    return std::nullopt;
}
