// Feeds arbitrary bytes to the calendar file reader (iCalendar with libical) for one Paris day.
#include "Fuzz.h"
#include "Platform/IcsEvents.h"

#include <QElapsedTimer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QTimeZone paris("Europe/Paris");
    const QDateTime start = QDate(2025, 6, 2).startOfDay(paris);
    const QDateTime end = QDate(2025, 6, 3).startOfDay(paris);
    IcsEvents::Limits limits;
    limits.time = std::chrono::milliseconds(200);

    QElapsedTimer clock;
    clock.start();
    const IcsEvents::Reading reading
        = IcsEvents::read(Fuzz::bytes(data, size), start, end, paris, limits);
    // Past its time bound by a few steps of libical at most (each far slower with the
    // sanitizers); a read that hangs fails here rather than at libFuzzer's twenty minutes.
    Fuzz::check(clock.elapsed() < 5000, "a read keeps to its time bound");
    if (reading.exceeded) {
        Fuzz::check(reading.events.isEmpty(), "a calendar past a bound gives nothing");
        return 0;
    }
    for (const CalendarSource::Event& event : reading.events) {
        Fuzz::check(event.start.isValid(), "an occurrence has a start");
        const QDateTime until = event.end.value_or(event.start);
        Fuzz::check(
            (event.start < end && until > start) || (start <= event.start && event.start < end),
            "an occurrence touches the day");
    }
    return 0;
}
