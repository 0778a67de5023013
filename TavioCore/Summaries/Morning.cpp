#include "Summaries/Morning.h"

#include "Base/Defaults.h"

bool Morning::isEmpty() const
{
    return agenda.isEmpty() && odrin.isEmpty() && unread.value_or(0) == 0 && lateTickets.isEmpty()
        && calls.isEmpty() && runsOK == 0 && runsFailed == 0 && releases.isEmpty()
        && (!servers || servers->isEmpty());
}

MorningSchedule MorningSchedule::load(const Defaults& defaults)
{
    return MorningSchedule { defaults.boolean(onKey).value_or(false) };
}

bool MorningSchedule::isDue(
    const QDateTime& now, const std::optional<QDateTime>& last, const QTimeZone& zone) const
{
    if (!on)
        return false;
    const QDateTime local = now.toTimeZone(zone);
    if (last && last->toTimeZone(zone).date() == local.date())
        return false;
    const int hour = local.time().hour();
    return hour >= from && hour < until;
}
