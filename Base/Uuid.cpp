#include "Base/Uuid.h"

namespace Uuid {

QString text(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

QString make()
{
    return text(QUuid::createUuid());
}

std::optional<QUuid> parse(const QString& value)
{
    if (value.size() != 36)
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(value);
    if (uuid.isNull() && value != QStringLiteral("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return uuid;
}

} // namespace Uuid
