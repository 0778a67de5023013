#pragma once

#include "Platform/CalendarSource.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QTimeZone>

// The events of iCalendar text (RFC 5545), read with libical.
namespace IcsEvents {

// The occurrences that overlap [start, end), or start inside it, in the text's order: repeating
// events expanded (RRULE, RDATE, EXDATE), an occurrence moved or changed by a RECURRENCE-ID in
// place of its original, times of a TZID read in the text's VTIMEZONE (else the zone of that
// name), floating times and dates in the local zone. Unreadable text gives nothing.
QList<CalendarSource::Event> between(
    const QByteArray& text, const QDateTime& start, const QDateTime& end, const QTimeZone& local);

} // namespace IcsEvents
