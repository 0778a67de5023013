#include "Family/FamilyRead.h"

#include "Base/Json.h"
#include "Base/Text.h"
#include "Family/FamilyAnswer.h"

#include <QJsonArray>

#include <cmath>

namespace FamilyRead {

qint64 wholeNumber(const QJsonValue& value)
{
    const double read = std::trunc(number(value));
    // 2^63 is exact as a double; anything at or past it (or NaN) has no 64-bit value.
    constexpr double limit = 9223372036854775808.0;
    if (!(read > -limit && read < limit))
        return 0;
    return qint64(read);
}

std::optional<QList<QJsonObject>> objects(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<QJsonObject> out;
    const QJsonArray array = value.toArray();
    out.reserve(array.size());
    for (const QJsonValue& entry : array) {
        if (!entry.isObject())
            return std::nullopt;
        out.append(entry.toObject());
    }
    return out;
}

std::optional<QString> filledText(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    if (Text::trimmed(text).isEmpty())
        return std::nullopt;
    return text;
}

} // namespace FamilyRead
