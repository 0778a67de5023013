#pragma once

#include "Platform/CalendarSource.h"

#include <memory>

// The person's calendars on this desktop: those of the calendar store, then the files and
// addresses listed by hand, for a desktop without a store. Readable when either is.
class DesktopCalendar final : public CalendarSource {
public:
    DesktopCalendar(std::unique_ptr<CalendarSource> store, std::unique_ptr<CalendarSource> files);
    ~DesktopCalendar() override;

    // Full access when the store answers or a listed calendar can be read; not determined while
    // the store's first answer is awaited; denied otherwise.
    Access access() override;
    QCoro::Task<Access> requestAccess() override;
    // The store's occurrences, then the listed calendars'.
    QCoro::Task<QList<Event>> events(QDateTime start, QDateTime end) override;

private:
    Access combined(Access store);

    std::unique_ptr<CalendarSource> m_store;
    std::unique_ptr<CalendarSource> m_files;
};
