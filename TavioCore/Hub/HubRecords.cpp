#include "Hub/HubRecords.h"

#include "Base/Fold.h"
#include "Base/Text.h"
#include "Family/FamilyAnswer.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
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
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject top = document.object();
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
    if (value.isDouble()) {
        // Whole numbers are kept as qint64 by the parser, exactly past 2^53.
        if (value.toVariant().typeId() == QMetaType::LongLong)
            return value.toInteger();
        const double number = std::trunc(value.toDouble());
        // 2^63 is exact as a double; a cast of anything at or past it is undefined.
        constexpr double limit = 9223372036854775808.0;
        if (!std::isfinite(number) || number < -limit || number >= limit)
            return std::nullopt;
        return qint64(number);
    }
    if (!value.isString())
        return std::nullopt;
    static const QRegularExpression digits(u"^[+-]?[0-9]+$"_s);
    const QString source = value.toString();
    if (!digits.match(source).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 result = source.toLongLong(&ok);
    return ok ? std::optional(result) : std::nullopt;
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
