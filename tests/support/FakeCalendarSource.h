#pragma once

#include "Platform/CalendarSource.h"

#include <QPair>

// Calendars whose access and events the test sets; records every interval asked for.
class FakeCalendarSource final : public CalendarSource {
public:
    Access access() override { return m_access; }
    QCoro::Task<QList<Event>> events(QDateTime start, QDateTime end) override
    {
        asked.append({ start, end });
        co_return m_events;
    }

    void setAccess(Access access) { m_access = access; }
    void setEvents(const QList<Event>& events) { m_events = events; }

    QList<QPair<QDateTime, QDateTime>> asked;

private:
    Access m_access = Access::fullAccess;
    QList<Event> m_events;
};
