#include "Notifications/QuietHours.h"

#include "Base/Defaults.h"

namespace {

int hour(const Defaults& defaults, const QString& key, int fallback)
{
    const std::optional<qint64> stored = defaults.integer(key);
    return stored && *stored >= 0 && *stored <= 23 ? int(*stored) : fallback;
}

} // namespace

bool QuietHours::contains(int hour) const
{
    if (start == end)
        return false;
    if (start < end)
        return start <= hour && hour < end;
    return hour >= start || hour < end;
}

QuietHours QuietHours::from(const Defaults& defaults)
{
    return QuietHours { hour(defaults, QStringLiteral("quiet.start"), defaultStart),
        hour(defaults, QStringLiteral("quiet.end"), defaultEnd) };
}
