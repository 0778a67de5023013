#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

// The user's calendars: whether they may be read, and the events of a time interval.
class CalendarSource {
public:
    // Whether the summaries may read the calendars. The values are those the summaries compare
    // with: only full access lets them read; short of it they take the hub's events.
    enum class Access { notDetermined = 0, denied = 2, fullAccess = 3 };
    enum class Status { none, confirmed, tentative, canceled };
    enum class Availability { busy, free };

    // One occurrence of an event.
    struct Event {
        std::optional<QString> title;
        QDateTime start;
        std::optional<QDateTime> end; // an all-day event ends at the midnight after its last day
        bool allDay = false;
        Status status = Status::none;
        Availability availability = Availability::busy;

        bool operator==(const Event& other) const = default;
    };

    virtual ~CalendarSource() = default;

    virtual Access access() = 0;
    // Waits, a bounded time, until the access is known when it is not yet (a store on the bus
    // that has not answered), then gives it. Never throws.
    virtual QCoro::Task<Access> requestAccess() { co_return access(); }
    // The occurrences that overlap [start, end), or start inside it, in the calendars' order.
    // Asks for no permission; a calendar that cannot be read adds nothing. Never throws.
    virtual QCoro::Task<QList<Event>> events(QDateTime start, QDateTime end) = 0;
};
