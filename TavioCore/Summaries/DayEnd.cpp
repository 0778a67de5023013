#include "Summaries/DayEnd.h"

namespace {

double sum(const QList<DayEnd::ProjectTime>& lines)
{
    double seconds = 0;
    for (const DayEnd::ProjectTime& line : lines)
        seconds += line.seconds;
    return seconds;
}

} // namespace

double DayEnd::totalSeconds() const
{
    return sum(projects);
}

double DayEnd::weekSeconds() const
{
    return sum(week);
}
