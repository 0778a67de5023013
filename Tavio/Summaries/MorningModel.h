#pragma once

#include "Family/OrbelineHome.h"

#include <QDateTime>
#include <QList>
#include <QObject>

#include <QCoroTask>

class CalendarSource;

// The morning summary's model.
class MorningModel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The calendar's events that overlap the local day holding `day` (some may belong to the
    // days around it), in the calendar's order, without the canceled ones and those marked
    // free. Neither asks for nor checks the calendar access: callers read only with full access.
    static QCoro::Task<QList<DayEvent>> calendarEvents(CalendarSource& calendar, QDateTime day);
};
