#pragma once

#include <QDateTime>
#include <QTimeZone>

// A calendar as date rules need it: a time zone and the first day of the week.
struct Calendar {
    QTimeZone zone = QTimeZone::utc();
    Qt::DayOfWeek firstWeekday = Qt::Monday;

    // The user's: the system time zone, the first weekday of the system locale.
    static Calendar current();

    // The local date and time of an instant in this calendar's zone.
    QDateTime local(const QDateTime& instant) const { return instant.toTimeZone(zone); }
    // Midnight at the start of a date in this zone (the first valid instant of that day).
    QDateTime startOfDay(QDate date) const;
    QDateTime startOfDay(const QDateTime& instant) const
    {
        return startOfDay(local(instant).date());
    }
    // Start of the week, month and year that contain the instant.
    QDateTime startOfWeek(const QDateTime& instant) const;
    QDateTime startOfMonth(const QDateTime& instant) const;
    QDateTime startOfYear(const QDateTime& instant) const;
};
