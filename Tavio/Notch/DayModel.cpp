#include "Tavio/Notch/DayModel.h"

#include "Base/Calendar.h"
#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Base/Failure.h"
#include "Family/MoneyAnswers.h"
#include "Family/OdrinTasks.h"
#include "Hub/HubClient.h"
#include "Platform/CalendarSource.h"
#include "Tavio/Launch/Family.h"

#include <QPointer>

using namespace Qt::StringLiterals;

DayModel::DayModel(
    HubClient& hub, CalendarSource& calendar, Defaults& defaults, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_services { hub, calendar, defaults, clock }
{
}

void DayModel::open(const QList<Reminder>& reminders)
{
    QCoro::connect(openTask(reminders), this, [] {});
}

QCoro::Task<> DayModel::openTask(QList<Reminder> reminders)
{
    // Not determined while the calendar store's first answer is awaited: wait for it. A refusal
    // is not asked again, as the summaries do: that would probe the store anew and hold the tab
    // up to its timeout. The build tells a refusal (with its note) from a store still silent.
    if (m_services.calendar.access() == CalendarSource::Access::notDetermined) {
        QCoro::Task<CalendarSource::Access> asking = m_services.calendar.requestAccess();
        co_await asking;
    }
    QCoro::Task<> refreshing = refresh(std::move(reminders));
    co_await refreshing;
}

QCoro::Task<DayModel::Built> DayModel::build(QList<Reminder> reminders)
{
    QCoro::Task<Built> building = build(m_services, std::move(reminders));
    co_return co_await building;
}

QCoro::Task<DayModel::Built> DayModel::build(Services services, QList<Reminder> reminders)
{
    OrbelineHome home;
    Built built;
    if (services.hub.isConnected()) {
        try {
            QCoro::Task<OrbelineHome> reading = services.hub.home();
            home = co_await reading;
        } catch (const Failure& failure) {
            built.notes.append(u"Orbeline : "_s + failure.description());
        }
    } else {
        built.notes.append(hubNote);
    }

    const QDateTime now = services.clock.now();
    QList<DayEvent> events;
    switch (services.calendar.access()) {
    case CalendarSource::Access::fullAccess: {
        QCoro::Task<QList<DayEvent>> reading = calendarEvents(services.calendar, now);
        events = co_await reading;
        break;
    }
    case CalendarSource::Access::notDetermined:
        events = home.events;
        break;
    default:
        events = home.events;
        built.notes.append(calendarNote);
        break;
    }

    const QTimeZone zone = Calendar::current().zone;
    const std::optional<OdrinTasks> odrin = OdrinTasks::load(OdrinTasks::fileURL());
    if (odrin && !odrin->isCurrent(now, zone))
        built.notes.append(u"Ta liste d’Odrin date du "_s + odrin->date
            + u" : ouvre Odrin pour la mettre à jour."_s);

    built.items = dayItems(home.tasks, events, reminders, odrin, now, zone);
    co_return built;
}

QCoro::Task<QList<DayEvent>> DayModel::calendarEvents(CalendarSource& calendar, QDateTime now)
{
    const Calendar current = Calendar::current();
    const QDateTime start = current.startOfDay(now);
    const QDateTime end = current.startOfDay(current.local(now).date().addDays(1));
    QCoro::Task<QList<CalendarSource::Event>> reading = calendar.events(start, end);
    const QList<CalendarSource::Event> found = co_await reading;
    QList<DayEvent> events;
    for (const CalendarSource::Event& event : found) {
        if (event.status == CalendarSource::Status::canceled
            || event.availability == CalendarSource::Availability::free)
            continue;
        events.append(DayEvent { event.title, event.start, event.end, event.allDay });
    }
    co_return events;
}

QCoro::Task<MoneyModel::Reading> DayModel::readMoney(Services services)
{
    if (!services.defaults.boolean(MoneyAlerts::onKey).value_or(false)
        || !services.hub.isConnected())
        co_return MoneyModel::Reading {};
    QCoro::Task<MoneyModel::Reading> reading
        = MoneyModel::read(services.hub, services.defaults, services.clock.now());
    co_return co_await reading;
}

QCoro::Task<> DayModel::refresh(QList<Reminder> reminders)
{
    const quint64 number = ++m_newest;
    ++m_running;
    setLoading(true);
    const Services services = m_services;
    QPointer<DayModel> self(this);
    // Only the newest refresh of a model still there publishes.
    const auto publishing = [&] { return self && self->m_newest == number; };

    // The three run side by side; their results are published in this fixed order.
    QCoro::Task<std::optional<FamilyAnswer>> waiting = Family::waiting(services.hub);
    QCoro::Task<MoneyModel::Reading> money = readMoney(services);
    QCoro::Task<Built> building = build(services, std::move(reminders));

    const Built built = co_await building;
    if (publishing()) {
        m_items = built.items;
        Q_EMIT itemsChanged();
    }
    const MoneyModel::Reading reading = co_await money;
    if (publishing()) {
        m_notes = built.notes + reading.notes;
        Q_EMIT notesChanged();
        m_money = reading.alerts;
        Q_EMIT moneyChanged();
    }
    const std::optional<FamilyAnswer> answer = co_await waiting;
    if (publishing()) {
        m_waiting = answer;
        Q_EMIT waitingChanged();
    }
    if (self && --self->m_running == 0)
        self->setLoading(false);
}

void DayModel::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}
