/*
 * Gathers the morning's facts from the inbox, a task file, the runner, the hub and the calendar,
 * one after another, into one Morning. check() decides whether a run is due and starts show(),
 * which awaits build(), stores the result and signals it. These are coroutines, so other code can
 * run while one waits; m_loading marks that span and keeps check() from starting a second run. A
 * source that gives nothing leaves its part out, and the rest is still shown.
 */
#include "Tavio/Summaries/MorningModel.h"

#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Hub/HubClient.h"
#include "Platform/CalendarSource.h"
#include "Runner/RunnerClient.h"
#include "Sources/Servers.h"
#include "Summaries/RuddoTiming.h"
#include "Summaries/SummaryQueries.h"
#include "Tavio/Assistant/Assistant.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace {
Q_LOGGING_CATEGORY(lcSummaries, "fr.vun.tavio.summaries")
} // namespace

MorningModel::MorningModel(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

void MorningModel::close()
{
    // Closing again with no summary stays silent, whereas publish() signals on every call.
    if (!m_summary)
        return;
    m_summary.reset();
    Q_EMIT summaryChanged();
}

void MorningModel::publish(std::optional<Morning> summary)
{
    m_summary = std::move(summary);
    Q_EMIT summaryChanged();
}

void MorningModel::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void MorningModel::check(Assistant& assistant)
{
    std::optional<QDateTime> last;
    // The mark is stored as seconds since the epoch with a fraction: 1700000000.5 becomes
    // 1700000000500 ms. If no number is stored, last stays empty.
    if (const std::optional<double> seconds = m_services.defaults.number(MorningSchedule::lastKey))
        last = QDateTime::fromMSecsSinceEpoch(qint64(*seconds * 1000), QTimeZone::utc());
    if (m_loading)
        return;
    const QDateTime now = m_services.clock.now();
    if (!MorningSchedule::load(m_services.defaults).isDue(now, last, m_services.zone.zone))
        return;
    // The day is used up from here, so that a run whose sources fail is not repeated.
    m_services.defaults.set(MorningSchedule::lastKey, double(now.toMSecsSinceEpoch()) / 1000.0);
    QCoro::connect(show(assistant, true), this, [] {});
}

QCoro::Task<> MorningModel::show(Assistant& assistant, bool glance)
{
    // The assistant may be gone once the build has finished, so its inbox and source settings are
    // read before the co_await and only the guard is consulted after it.
    QPointer<Assistant> guard(&assistant);
    setLoading(true);
    const QList<TavioNotification> inbox = assistant.notices().inbox().items;
    const bool servers = Servers::watched(assistant.notices().sourceConfig());
    Morning summary = co_await build(inbox, servers);
    m_summary = summary;
    // Signalled before loading ends, so a loadingChanged handler finds the new summary in place.
    Q_EMIT summaryChanged();
    setLoading(false);
    if (glance && guard)
        guard->availability().morningReady(summary);
}

// The inbox comes by value because the coroutine's frame must own it across the suspensions.
QCoro::Task<Morning> MorningModel::build(QList<TavioNotification> inbox, bool servers)
{
    const QDateTime now = m_services.clock.now();
    const QTimeZone zone = m_services.zone.zone;
    const QDateTime night = nightStart(now, zone);
    Morning summary(now);
    summary.releases = releases(inbox, night, now);
    summary.calls = missedCalls(inbox, night);
    if (servers)
        summary.servers = Servers::problems(inbox);

    if (const std::optional<OdrinTasks> tasks = OdrinTasks::load(OdrinTasks::fileURL());
        tasks && tasks->isCurrent(now, zone))
        summary.odrin = tasks->tasks;

    // Without a key file the runner is skipped silently; the note is added only when it was asked
    // and gave nothing.
    if (m_services.runner.hasKeyFile()) {
        QMap<QString, QString> query;
        query.insert(u"since"_s, ruddoSince(night, zone));
        query.insert(u"limit"_s, u"100"_s);
        QCoro::Task<std::optional<QByteArray>> reading
            = m_services.runner.read(u"runs"_s, std::move(query));
        const std::optional<QByteArray> runs = co_await reading;
        if (runs) {
            const RunCounts counts = runCounts(*runs, night, now);
            summary.runsOK = counts.ok;
            summary.runsFailed = counts.failed;
        } else {
            summary.notes.append(runnerNote);
        }
    }

    std::optional<QList<DayEvent>> hubEvents;
    if (m_services.hub.isConnected()) {
        // Each call has its own try, so that one failure does not cost the others. The note needs
        // both flags: if only the messages fail, the tickets still show, unread stays unset and no
        // note appears.
        bool messagesFailed = false;
        bool ticketsFailed = false;
        try {
            summary.unread = (co_await m_services.hub.waitingMessages()).size();
        } catch (const std::exception&) {
            messagesFailed = true;
        }
        try {
            summary.lateTickets = co_await m_services.hub.lateTickets();
        } catch (const std::exception&) {
            ticketsFailed = true;
        }
        try {
            hubEvents = (co_await m_services.hub.home()).events;
        } catch (const std::exception& error) {
            // The morning shows without the hub's events.
            qCInfo(lcSummaries) << "morning: hub events unread:" << error.what();
        }
        if (messagesFailed && ticketsFailed)
            summary.notes.append(hubNote);
    }

    // The calendar's and the hub's events are never merged.
    QCoro::Task<std::optional<QList<DayEvent>>> reading = calendarEvents(m_services.calendar, now);
    std::optional<QList<DayEvent>> events = co_await reading;
    // Unset means there was no full access, and only then do the hub's events stand in. A calendar
    // that was read and holds nothing stays empty.
    if (!events)
        events = hubEvents;
    summary.agenda = eventsOn(events.value_or(QList<DayEvent> {}), now, zone);
    co_return summary;
}

QCoro::Task<std::optional<QList<DayEvent>>> MorningModel::calendarEvents(
    CalendarSource& calendar, QDateTime day)
{
    QCoro::Task<CalendarSource::Access> asking = calendar.requestAccess();
    if (co_await asking != CalendarSource::Access::fullAccess)
        co_return std::nullopt;
    // The range runs from one start of day to the next, not over 24 hours: a day lasts 23 or 25
    // hours when the clocks change.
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
