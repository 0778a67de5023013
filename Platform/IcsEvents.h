#pragma once

#include "Platform/CalendarSource.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QTimeZone>

#include <chrono>
#include <optional>

// The events of iCalendar text (RFC 5545), read with libical.
namespace IcsEvents {

// What one text may cost to read. Calendars come from anywhere: past any of these bounds the
// text gives nothing at all, rather than a part that depends on where it was cut.
struct Limits {
    // Components inside components (a calendar, an event, its alarm: 3).
    int depth = 32;
    // One content line, unfolded, in bytes.
    qsizetype lineBytes = 256 * 1024;
    // The occurrences one event's rules give in one read, the margin around the interval
    // included. Rules finer than hourly are not read, nor zones that change more often than
    // monthly: libical would spend hours in them out of reach of the time bound.
    int occurrences = 10000;
    // The whole read.
    std::chrono::milliseconds time { 3000 };
};

enum class Bound { depth, lineLength, occurrences, zone, time };
// The bound as a log says it.
const char* toString(Bound bound);

struct Reading {
    QList<CalendarSource::Event> events;
    // The bound the text went past; it gave no events then.
    std::optional<Bound> exceeded;
};

// The occurrences that overlap [start, end), or start inside it, in the text's order: repeating
// events expanded (RRULE, RDATE, EXDATE), an occurrence moved or changed by a RECURRENCE-ID in
// place of its original, times of a TZID read in the text's VTIMEZONE (else the zone of that
// name), floating times and dates in the local zone. Unreadable text gives nothing. Safe on any
// thread.
Reading read(const QByteArray& text, const QDateTime& start, const QDateTime& end,
    const QTimeZone& local, const Limits& limits = {});

} // namespace IcsEvents
