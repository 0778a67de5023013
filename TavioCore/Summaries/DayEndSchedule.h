#pragma once

#include <QDateTime>
#include <QLatin1String>
#include <QTimeZone>

#include <optional>

class Defaults;

// When the end-of-day summary becomes due: once a day, from a set minute of the day.
struct DayEndSchedule {
    bool on = false;
    int minutes = standardMinutes; // after the start of the day

    static constexpr int standardMinutes = 1080; // 18:00
    static constexpr QLatin1String onKey { "dayEnd.on" };
    static constexpr QLatin1String minutesKey { "dayEnd.minutes" };
    static constexpr QLatin1String lastKey { "dayEnd.last" };

    // "dayEnd.on" (absent or another type: off) and "dayEnd.minutes" (a whole number within
    // 0…1439, else 1080).
    static DayEndSchedule from(const Defaults& defaults);

    // Due from the day's start plus the minutes as elapsed seconds, so the wall-clock time moves
    // by the change on the days the clocks change; never twice on one day of that zone.
    bool isDue(
        const QDateTime& now, const std::optional<QDateTime>& last, const QTimeZone& zone) const;

    bool operator==(const DayEndSchedule& other) const = default;
};
