#include "Tavio/Summaries/MorningModel.h"

#include "Platform/CalendarSource.h"

QCoro::Task<QList<DayEvent>> MorningModel::calendarEvents(CalendarSource& calendar, QDateTime day)
{
    const QDate date = day.toLocalTime().date();
    QCoro::Task<QList<CalendarSource::Event>> reading
        = calendar.events(date.startOfDay(), date.addDays(1).startOfDay());
    const QList<CalendarSource::Event> events = co_await reading;
    QList<DayEvent> kept;
    for (const CalendarSource::Event& event : events) {
        if (event.status == CalendarSource::Status::canceled
            || event.availability == CalendarSource::Availability::free)
            continue;
        kept.append(DayEvent { event.title, event.start, event.end, event.allDay });
    }
    co_return kept;
}
