#pragma once

#include "Family/OrbelineHome.h"
#include "Notifications/TavioNotification.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QTimeZone>

// The day's facts of the end-of-day summary. None reads the clock; bad input gives nothing.

// The tickets of the hub's list reply resolved or closed on the day containing `day` in `zone`,
// in reply order, as "number · subject". The hub's date texts are read in `hubZone`.
QStringList ticketsClosed(
    const QByteArray& reply, const QDateTime& day, const QTimeZone& hubZone, const QTimeZone& zone);

// Titles of the releases published on that day, oldest first, each title once.
QStringList releasesToday(
    const QList<TavioNotification>& inbox, const QDateTime& day, const QTimeZone& zone);

// The events of the day after `after`, all-day events first, then by start.
QList<DayEvent> tomorrowEvents(
    const QList<DayEvent>& events, const QDateTime& after, const QTimeZone& zone);
