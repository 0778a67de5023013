#include "Notifications/Welcome.h"

#include "Base/Defaults.h"

#include <cmath>

namespace Welcome {

bool isVisible(std::optional<QDateTime> since, bool dismissed, const QDateTime& now)
{
    if (dismissed)
        return false;
    if (!since || !since->isValid())
        return false;
    return since->msecsTo(now) < qint64(days) * 24 * 3600 * 1000;
}

std::optional<QDateTime> storedSince(const Defaults& defaults)
{
    std::optional<double> seconds = defaults.number(sinceKey);
    if (!seconds) {
        if (const std::optional<qint64> whole = defaults.integer(sinceKey))
            seconds = double(*whole);
    }
    // Beyond a few hundred thousand years the milliseconds no longer fit a QDateTime.
    if (!seconds || *seconds == 0 || !std::isfinite(*seconds) || std::abs(*seconds) > 1e13)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(*seconds * 1000)), Qt::UTC);
}

bool storedDismissed(const Defaults& defaults)
{
    return defaults.boolean(dismissedKey).value_or(false);
}

bool isVisible(const Defaults& defaults, const QDateTime& now)
{
    return isVisible(storedSince(defaults), storedDismissed(defaults), now);
}

} // namespace Welcome
