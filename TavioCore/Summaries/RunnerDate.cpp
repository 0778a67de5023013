#include "Summaries/RunnerDate.h"

#include "Base/Iso8601.h"

std::optional<QDateTime> runnerDate(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    if (auto date = Iso8601::parse(text))
        return date;
    return Iso8601::parseWithFraction(text);
}
