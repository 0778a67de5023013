#include "Launch/ReminderWording.h"

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Machines run in C.UTF-8: the French locale is set explicitly, the zone is the calendar's.
QString frenchFormat(const QDateTime& date, const QString& pattern, const Calendar& calendar)
{
    return QLocale(QLocale::French, QLocale::France).toString(calendar.local(date), pattern);
}

qint64 dayDistance(const QDateTime& due, const QDateTime& now, const Calendar& calendar)
{
    return calendar.local(now).date().daysTo(calendar.local(due).date());
}

} // namespace

QString reminderWhen(const QDateTime& due, const QDateTime& now, const Calendar& calendar)
{
    const QString time = frenchFormat(due, u"HH:mm"_s, calendar);
    switch (dayDistance(due, now, calendar)) {
    case 0:
        return u"aujourd'hui "_s + time;
    case 1:
        return u"demain "_s + time;
    default:
        return frenchFormat(due, u"ddd d MMM"_s, calendar) + u' ' + time;
    }
}

QString reminderSpoken(const QDateTime& due, const QDateTime& now, const Calendar& calendar)
{
    const double seconds = double(now.msecsTo(due)) / 1000;
    if (seconds < 3600) {
        const double minutes = std::round(seconds / 60); // halves away from zero
        if (minutes < 2)
            return u"dans une minute"_s;
        return u"dans %1 minutes"_s.arg(qint64(minutes));
    }

    const QTime local = calendar.local(due).time();
    QString clock = u"à %1 h"_s.arg(local.hour());
    if (local.minute() >= 1)
        clock += u' ' + u"%1"_s.arg(local.minute(), 2, 10, QLatin1Char('0'));
    switch (dayDistance(due, now, calendar)) {
    case 0:
        return u"aujourd'hui "_s + clock;
    case 1:
        return u"demain "_s + clock;
    default:
        return frenchFormat(due, u"dddd d MMMM"_s, calendar) + u' ' + clock;
    }
}
