#pragma once

#include "Family/OrbelineHome.h"
#include "Notifications/TavioNotification.h"
#include "Summaries/Morning.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QTimeZone>

// Facts the daily summaries pick out of raw replies, events and the inbox. None reads the
// clock; bad input gives an empty result, never a failure.

struct RunCounts {
    qint64 ok = 0;
    qint64 failed = 0;

    bool operator==(const RunCounts& other) const = default;
};

// The agent runner's runs reply: runs started in [from, to), "success" as ok, "failure",
// "failed" and "timeout" as failed (exact case). Any other shape gives zero counts.
RunCounts runCounts(const QByteArray& reply, const QDateTime& from, const QDateTime& to);

// The events that touch the day containing `day` in that zone: all-day events first, then by
// start; ties keep their order.
QList<DayEvent> eventsOn(
    const QList<DayEvent>& events, const QDateTime& day, const QTimeZone& zone);
QList<DayEvent> eventsOn(const QList<DayEvent>& events, QDate day, const QTimeZone& zone);

// Four hours before the start of today: 20:00 the evening before on an ordinary day.
QDateTime nightStart(const QDateTime& now, const QTimeZone& zone);

// Titles of the releases published in [from, to), oldest first, each title once.
QStringList releases(
    const QList<TavioNotification>& inbox, const QDateTime& from, const QDateTime& to);

// Calls missed since then, newest first, one entry per call reference.
QList<Morning::Call> missedCalls(const QList<TavioNotification>& inbox, const QDateTime& since);

// The open tickets of the hub's list reply that waited too long or are past due, in reply
// order, as "number · subject". The hub's dates are read in UTC.
QStringList lateTickets(const QByteArray& reply, const QDateTime& now);
