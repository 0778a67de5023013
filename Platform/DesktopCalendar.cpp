#include "Platform/DesktopCalendar.h"

DesktopCalendar::DesktopCalendar(
    std::unique_ptr<CalendarSource> store, std::unique_ptr<CalendarSource> files)
    : m_store(std::move(store))
    , m_files(std::move(files))
{
}

DesktopCalendar::~DesktopCalendar() = default;

CalendarSource::Access DesktopCalendar::combined(Access store)
{
    if (store == Access::fullAccess || m_files->access() == Access::fullAccess)
        return Access::fullAccess;
    // Without a store there is nothing to ask for: none listed is the same refusal.
    return store == Access::notDetermined ? Access::notDetermined : Access::denied;
}

CalendarSource::Access DesktopCalendar::access()
{
    return combined(m_store->access());
}

QCoro::Task<CalendarSource::Access> DesktopCalendar::requestAccess()
{
    QCoro::Task<Access> asking = m_store->requestAccess();
    const Access store = co_await asking;
    co_return combined(store);
}

QCoro::Task<QList<CalendarSource::Event>> DesktopCalendar::events(QDateTime start, QDateTime end)
{
    // Each asks for access itself: the store's events are never missed for a slow first answer.
    QCoro::Task<QList<Event>> fromStore = m_store->events(start, end);
    QCoro::Task<QList<Event>> fromFiles = m_files->events(start, end);
    QList<Event> found = co_await fromStore;
    const QList<Event> listed = co_await fromFiles;
    found.append(listed);
    co_return found;
}
