#include "Summaries/DayEndSchedule.h"

#include "Base/Defaults.h"

DayEndSchedule DayEndSchedule::from(const Defaults& defaults)
{
    const qint64 stored = defaults.integer(minutesKey).value_or(standardMinutes);
    const int minutes = stored >= 0 && stored < 1440 ? int(stored) : standardMinutes;
    return DayEndSchedule { defaults.boolean(onKey).value_or(false), minutes };
}

bool DayEndSchedule::isDue(
    const QDateTime& now, const std::optional<QDateTime>& last, const QTimeZone& zone) const
{
    if (!on)
        return false;
    const QDate today = now.toTimeZone(zone).date();
    if (last && last->toTimeZone(zone).date() == today)
        return false;
    const QDateTime dueAt = today.startOfDay(zone).addSecs(qint64(minutes) * 60);
    return now >= dueAt;
}
