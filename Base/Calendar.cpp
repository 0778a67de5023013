#include "Base/Calendar.h"

#include <QLocale>

Calendar Calendar::current()
{
    return Calendar { QTimeZone::systemTimeZone(), QLocale::system().firstDayOfWeek() };
}

QDateTime Calendar::startOfDay(QDate date) const
{
    return date.startOfDay(zone);
}

QDateTime Calendar::startOfWeek(const QDateTime& instant) const
{
    const QDate day = local(instant).date();
    const int back = (day.dayOfWeek() - int(firstWeekday) + 7) % 7;
    return startOfDay(day.addDays(-back));
}

QDateTime Calendar::startOfMonth(const QDateTime& instant) const
{
    const QDate day = local(instant).date();
    return startOfDay(QDate(day.year(), day.month(), 1));
}

QDateTime Calendar::startOfYear(const QDateTime& instant) const
{
    return startOfDay(QDate(local(instant).date().year(), 1, 1));
}
