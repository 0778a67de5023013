/*
 * Reads the desktop's calendar store with blocking calls on a thread of its own, which runs a GLib
 * main loop. probe() and events() post jobs to that loop and get the results through a QPromise,
 * whose future the coroutines await for a limited time. A job connects to the registry, lists the
 * enabled calendars and expands their events into occurrences. The Worker is shared between the
 * store object and the thread: the mutex guards running, closing and ended, access is atomic, and
 * the registry and the clients are touched on the thread alone.
 */
#include "Platform/CalendarStoreEds.h"

#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QPromise>

#include <QCoroSignal>

#include <libecal/libecal.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

Q_LOGGING_CATEGORY(lcCalendarStore, "fr.vun.tavio.calendar")

using Event = CalendarSource::Event;

namespace {

constexpr const char* registryName = "org.gnome.evolution.dataserver.Sources5";

// How long the destructor waits for the store's thread before leaving it to end by itself.
constexpr std::chrono::milliseconds closingWait { 2000 };

using Cancellable = std::shared_ptr<GCancellable>;

// Shared ownership lets the posted job and the coroutine waiting for it each hold the cancellable;
// whichever lets go last drops the GObject reference.
Cancellable newCancellable()
{
    return Cancellable(
        g_cancellable_new(), [](GCancellable* cancellable) { g_object_unref(cancellable); });
}

QString message(const GError* error)
{
    return error ? QString::fromUtf8(error->message) : QStringLiteral("?");
}

QDateTime momentOf(const ICalTime* time, ICalTimezone* floating, const QTimeZone& local)
{
    // A date without a time stands for a whole day and becomes that day's first instant in the
    // local zone, which startOfDay() finds even where a clock change skips midnight.
    if (i_cal_time_is_date(time)) {
        gint year = 0, month = 0, day = 0;
        i_cal_time_get_date(time, &year, &month, &day);
        return QDate(year, month, day).startOfDay(local);
    }
    ICalTimezone* zone = i_cal_time_is_utc(time) ? i_cal_timezone_get_utc_timezone()
                                                 : i_cal_time_get_timezone(time);
    // A time with neither UTC nor a zone of its own is a floating one, the same wall time
    // everywhere, so the zone given by the caller decides its instant.
    const time_t seconds = i_cal_time_as_timet_with_zone(time, zone ? zone : floating);
    return QDateTime::fromSecsSinceEpoch(qint64(seconds), local);
}

// An unreadable calendar is skipped; the others still count.
void unreadable(ESource* source, const GError* error)
{
    qCInfo(lcCalendarStore).noquote()
        << "Tavio: calendar unreadable:" << QString::fromUtf8(e_source_get_display_name(source))
        << QStringLiteral("(%1)").arg(message(error));
}

// The time given to the store's queries: "20250304T230000Z".
QByteArray storeTime(const QDateTime& moment)
{
    // The Z is literal text in the format, so the conversion to UTC has to come first: midnight on
    // 5 March 2025 at UTC+1 gives the example above.
    return moment.toUTC().toString(u"yyyyMMdd'T'HHmmss'Z'").toLatin1();
}

} // namespace

// The store's thread and what only it touches. Shared with the jobs it runs and the thread
// itself, so that a thread left to end by itself keeps what it uses.
struct CalendarStoreEds::Worker {
    GMainContext* context = g_main_context_new();
    GMainLoop* loop = g_main_loop_new(context, FALSE);
    QTimeZone local;
    std::atomic<int> access { int(Access::notDetermined) };

    std::mutex mutex;
    std::condition_variable endedChanged;
    bool ended = false;
    bool closing = false;
    GCancellable* running = nullptr; // the job's, while one runs

    // The thread's own.
    ESourceRegistry* registry = nullptr;
    std::map<std::string, ECalClient*> clients;
    ICalTimezone* floating = nullptr;

    explicit Worker(QTimeZone zone)
        : local(std::move(zone))
    {
        // Set before the thread starts and only read afterwards, so it needs no lock. A zone id
        // the library does not know falls back on UTC.
        floating = i_cal_timezone_get_builtin_timezone(local.id().constData());
        if (!floating)
            floating = i_cal_timezone_get_utc_timezone();
    }

    ~Worker()
    {
        g_main_loop_unref(loop);
        g_main_context_unref(context);
    }

    // Takes the pointer by value, so the thread itself keeps the Worker alive until this function
    // returns, even when the store object is already gone.
    static void body(std::shared_ptr<Worker> worker)
    {
        // GLib objects made on this thread deliver their signals and callbacks to the
        // thread-default context, hence to this loop rather than the application's main one.
        g_main_context_push_thread_default(worker->context);
        g_main_loop_run(worker->loop);
        for (auto& [uid, client] : worker->clients)
            g_object_unref(client);
        worker->clients.clear();
        g_clear_object(&worker->registry);
        // Dispatches what is still ready on the context, without blocking, while it is still this
        // thread's default.
        while (g_main_context_iteration(worker->context, FALSE)) { }
        g_main_context_pop_thread_default(worker->context);
        {
            // Set under the mutex so that the destructor, which tests the flag under the same
            // mutex, cannot miss the change between its test and its wait.
            std::lock_guard lock(worker->mutex);
            worker->ended = true;
        }
        worker->endedChanged.notify_all();
    }

    // Runs a job on the thread, with the cancellable the closing store cancels.
    void post(const Cancellable& cancellable, std::function<void(GCancellable*)> job)
    {
        struct Posted {
            Worker* worker;
            Cancellable cancellable;
            std::function<void(GCancellable*)> job;
        };
        // The item goes to the context as a source, so it may be posted before the loop runs. Jobs
        // have one priority and run one after the other in the order posted. The raw Worker
        // pointer holds because the thread that runs the job owns a share; the notify function at
        // the end frees the item.
        auto* posted = new Posted { this, cancellable, std::move(job) };
        g_main_context_invoke_full(
            context, G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                auto* item = static_cast<Posted*>(data);
                Worker* self = item->worker;
                {
                    // Testing closing and publishing running under one lock leaves no gap: either
                    // close() finds this job in running and cancels it, or the job finds closing
                    // set and starts out cancelled.
                    std::lock_guard lock(self->mutex);
                    if (self->closing)
                        g_cancellable_cancel(item->cancellable.get());
                    self->running = item->cancellable.get();
                }
                item->job(item->cancellable.get());
                // Cleared before the item is freed, so close() cannot reach a cancellable that
                // went away with it.
                std::lock_guard lock(self->mutex);
                self->running = nullptr;
                return G_SOURCE_REMOVE;
            },
            posted, [](gpointer data) { delete static_cast<Posted*>(data); });
    }

    void close()
    {
        {
            // Jobs already queued are not removed: they still run ahead of the quit posted below,
            // each with its cancellable cancelled, and so still finish their promises.
            std::lock_guard lock(mutex);
            closing = true;
            if (running)
                g_cancellable_cancel(running);
        }
        // Quit from inside the loop: a quit before the loop has started would be lost.
        post(newCancellable(), [this](GCancellable*) { g_main_loop_quit(loop); });
    }

    // A call to the bus itself: whether it answered, and for a boolean answer, that answer.
    static bool busCall(GDBusConnection* bus, const char* method, GVariant* arguments,
        const char* type, GCancellable* cancellable, GError** error)
    {
        GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus",
            "/org/freedesktop/DBus", "org.freedesktop.DBus", method, arguments,
            G_VARIANT_TYPE(type), G_DBUS_CALL_FLAGS_NONE, -1, cancellable, error);
        if (!reply)
            return false;
        // Stays TRUE for a reply of another type: StartServiceByName answers with a number, and
        // for it any reply counts as success. NameHasOwner replaces it with its own answer.
        gboolean yes = TRUE;
        if (g_variant_is_of_type(reply, G_VARIANT_TYPE("(b)")))
            g_variant_get(reply, "(b)", &yes);
        g_variant_unref(reply);
        return yes;
    }

    bool connect(GCancellable* cancellable)
    {
        // A registry made once is kept until the thread ends, so later jobs pass here without
        // asking the bus again.
        if (registry)
            return true;
        GError* error = nullptr;
        // The registry's front end is made without its service as well: first ask the bus
        // whether the service runs, else start it if it can be.
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, cancellable, &error);
        const bool owned = bus
            && busCall(bus, "NameHasOwner", g_variant_new("(s)", registryName), "(b)", cancellable,
                &error);
        // A false owned can also mean that the question failed. The test of error keeps that case
        // out, as GLib wants an empty GError for the next call; the first failure is then the one
        // logged.
        if (!owned && bus && !error)
            busCall(bus, "StartServiceByName", g_variant_new("(su)", registryName, 0u), "(u)",
                cancellable, &error);
        g_clear_object(&bus);
        if (error) {
            qCInfo(lcCalendarStore).noquote()
                << "Tavio: no calendar store on the session bus:" << message(error);
            g_clear_error(&error);
            return false;
        }
        registry = e_source_registry_new_sync(cancellable, &error);
        if (!registry) {
            qCInfo(lcCalendarStore).noquote()
                << "Tavio: the calendar store does not answer:" << message(error);
            g_clear_error(&error);
            return false;
        }
        return true;
    }

    // The pointer returned is borrowed: the map holds the reference until forget() or the end of
    // the thread. Opened calendars are kept by the source's uid, so later reads skip the
    // connection; a failed opening is not kept and is tried again at the next read.
    ECalClient* client(ESource* source, GCancellable* cancellable)
    {
        const std::string uid = e_source_get_uid(source);
        if (auto found = clients.find(uid); found != clients.end())
            return found->second;
        GError* error = nullptr;
        // Not waiting for a remote calendar to come online (-1): its copy on this computer is
        // read. The wait would also need this thread's context turning, which it does not.
        EClient* opened = e_cal_client_connect_sync(
            source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, guint32(-1), cancellable, &error);
        if (!opened) {
            unreadable(source, error);
            g_clear_error(&error);
            return nullptr;
        }
        ECalClient* calendar = E_CAL_CLIENT(opened);
        // Gives the store's own expansion the same zone for floating times that momentOf() uses
        // here.
        e_cal_client_set_default_timezone(calendar, floating);
        clients.emplace(uid, calendar);
        return calendar;
    }

    void forget(ESource* source)
    {
        if (auto found = clients.find(e_source_get_uid(source)); found != clients.end()) {
            g_object_unref(found->second);
            clients.erase(found);
        }
    }

    struct Collected {
        Worker* worker;
        ECalClient* client;
        GCancellable* cancellable;
        // The original starts of the occurrences moved by a RECURRENCE-ID, of the series being
        // expanded: the store expands the series without those moved out of the interval.
        std::vector<qint64> moved;
        QList<Event> events;
    };

    // A time property of a component as an instant, its TZID resolved by the calendar.
    std::optional<QDateTime> instantOf(ECalClient* calendar, ICalComponent* component,
        ICalPropertyKind kind, GCancellable* cancellable) const
    {
        ICalProperty* property = i_cal_component_get_first_property(component, kind);
        if (!property)
            return std::nullopt;
        ICalTime* time = kind == I_CAL_DTSTART_PROPERTY ? i_cal_property_get_dtstart(property)
            : kind == I_CAL_DTEND_PROPERTY              ? i_cal_property_get_dtend(property)
                                                        : i_cal_property_get_recurrenceid(property);
        std::optional<QDateTime> instant;
        if (time && !i_cal_time_is_null_time(time)) {
            ICalTimezone* zone = nullptr;
            // A TZID only names a zone, which the calendar itself may define, so the calendar is
            // asked for it. UTC times and plain dates need no such lookup.
            if (!i_cal_time_is_utc(time) && !i_cal_time_is_date(time)) {
                if (ICalParameter* tzid
                    = i_cal_property_get_first_parameter(property, I_CAL_TZID_PARAMETER)) {
                    if (const gchar* name = i_cal_parameter_get_tzid(tzid))
                        e_cal_client_get_timezone_sync(calendar, name, &zone, cancellable, nullptr);
                    g_object_unref(tzid);
                }
            }
            // With the zone found, 09:00 in a zone at UTC+1 becomes 08:00 UTC. A UTC time, a date
            // or a name that could not be resolved goes through momentOf() instead, which falls
            // back on the floating zone.
            if (zone && !i_cal_time_is_date(time))
                instant = QDateTime::fromSecsSinceEpoch(
                    qint64(i_cal_time_as_timet_with_zone(time, zone)), local);
            else
                instant = momentOf(time, floating, local);
        }
        g_clear_object(&time);
        g_object_unref(property);
        return instant;
    }

    static gboolean addInstance(ICalComponent* component, ICalTime* start, ICalTime* end,
        gpointer data, GCancellable*, GError**)
    {
        auto* collected = static_cast<Collected*>(data);
        const Worker& self = *collected->worker;
        const QDateTime begins = momentOf(start, self.floating, self.local);
        // Drops the series' instance at a start that was moved elsewhere: if Wednesday's 09:00 of
        // a daily event now takes place next week, Wednesday 09:00 is in moved and is left out.
        // The moved occurrence itself has no recurrence rule, so it passes even if it lands on
        // such a start. TRUE tells the store to go on with the next instance.
        if (e_cal_util_component_has_recurrences(component)
            && std::find(
                   collected->moved.begin(), collected->moved.end(), begins.toSecsSinceEpoch())
                != collected->moved.end())
            return TRUE;
        Event event;
        if (const gchar* summary = i_cal_component_get_summary(component))
            event.title = QString::fromUtf8(summary);
        event.allDay = i_cal_time_is_date(start);
        event.start = begins;
        if (event.allDay) {
            // The end of an all-day event is exclusive: for 4 March alone it is the midnight that
            // begins 5 March.
            event.end = momentOf(end, self.floating, self.local);
        } else {
            // Each occurrence lasts exactly as long as the event (RFC 5545, 3.8.5.3): the store
            // adds that duration to the wall time, an hour off across a clock change. A timed
            // event without an end or a duration keeps none.
            const std::optional<QDateTime> declaredStart = self.instantOf(
                collected->client, component, I_CAL_DTSTART_PROPERTY, collected->cancellable);
            const std::optional<QDateTime> declaredEnd = self.instantOf(
                collected->client, component, I_CAL_DTEND_PROPERTY, collected->cancellable);
            // An event from 22:00 to 06:00 lasts eight hours, so in the night when clocks go
            // forward it ends at 07:00. The lower bound of 0 turns an end before the start into an
            // empty event instead of a negative one.
            if (declaredStart && declaredEnd) {
                event.end
                    = begins.addSecs(std::max<qint64>(declaredStart->secsTo(*declaredEnd), 0));
            } else if (declaredStart) {
                // A duration instead of an end: the store's end.
                ICalTime* computed = i_cal_component_get_dtend(component);
                // The computed end is only tested for being there; the value kept is the
                // callback's end, which belongs to this occurrence.
                if (computed && !i_cal_time_is_null_time(computed))
                    event.end = momentOf(end, self.floating, self.local);
                g_clear_object(&computed);
            }
        }
        switch (i_cal_component_get_status(component)) {
        case I_CAL_STATUS_CANCELLED:
            event.status = Status::canceled;
            break;
        case I_CAL_STATUS_TENTATIVE:
            event.status = Status::tentative;
            break;
        case I_CAL_STATUS_CONFIRMED:
            event.status = Status::confirmed;
            break;
        default:
            break;
        }
        // Without a TRANSP property the event keeps the default, busy.
        if (ICalProperty* transp
            = i_cal_component_get_first_property(component, I_CAL_TRANSP_PROPERTY)) {
            const ICalPropertyTransp value = i_cal_property_get_transp(transp);
            if (value == I_CAL_TRANSP_TRANSPARENT || value == I_CAL_TRANSP_TRANSPARENTNOCONFLICT)
                event.availability = Availability::free;
            g_object_unref(transp);
        }
        collected->events.append(event);
        return TRUE;
    }

    // The original starts of a series' moved occurrences.
    std::vector<qint64> movedStarts(
        ECalClient* calendar, const std::string& uid, GCancellable* cancellable) const
    {
        // The list comes from all objects of the UID, not from those the interval's query found,
        // since an occurrence moved out of the interval is not among the latter. The repeating
        // event has no RECURRENCE-ID, so instantOf() gives nothing for it and only moved
        // occurrences add a start. After a failed call the list is empty and addInstance() leaves
        // nothing out.
        std::vector<qint64> starts;
        GSList* components = nullptr;
        if (uid.empty()
            || !e_cal_client_get_objects_for_uid_sync(
                calendar, uid.c_str(), &components, cancellable, nullptr))
            return starts;
        for (GSList* item = components; item; item = item->next) {
            ICalComponent* component
                = e_cal_component_get_icalcomponent(E_CAL_COMPONENT(item->data));
            if (const std::optional<QDateTime> original
                = instantOf(calendar, component, I_CAL_RECURRENCEID_PROPERTY, cancellable))
                starts.push_back(original->toSecsSinceEpoch());
        }
        g_slist_free_full(components, g_object_unref);
        return starts;
    }

    void readCalendar(ESource* source, const QDateTime& start, const QDateTime& end,
        GCancellable* cancellable, QList<Event>& found)
    {
        ECalClient* calendar = client(source, cancellable);
        if (!calendar)
            return;
        // The objects in the interval, then each expanded with all the objects of its UID: the
        // interval's own expansion misses an occurrence moved out of the interval, and reports
        // no failure, which this query does.
        const QByteArray query = "(occur-in-time-range? (make-time \"" + storeTime(start)
            + "\") (make-time \"" + storeTime(end) + "\"))";
        GSList* objects = nullptr;
        GError* error = nullptr;
        if (!e_cal_client_get_object_list_sync(
                calendar, query.constData(), &objects, cancellable, &error)) {
            unreadable(source, error);
            g_clear_error(&error);
            // A calendar whose backend went away is opened anew next time.
            forget(source);
            return;
        }
        // Per UID, in the store's order: the repeating event, else its moved occurrences.
        struct Series {
            std::string uid;
            ICalComponent* master = nullptr;
            std::vector<ICalComponent*> moved;
        };
        // A vector searched by uid keeps the store's order, which a map would lose. The component
        // pointers in it are borrowed from objects, which therefore must not be freed before the
        // last expansion below.
        std::vector<Series> series;
        for (GSList* item = objects; item; item = item->next) {
            auto* component = static_cast<ICalComponent*>(item->data);
            const gchar* uid = i_cal_component_get_uid(component);
            const std::string key = uid ? uid : "";
            // Objects without a UID cannot be told to belong together, so an empty key matches
            // nothing and each of them becomes a series of its own.
            auto same = std::find_if(series.begin(), series.end(),
                [&](const Series& known) { return !key.empty() && known.uid == key; });
            if (same == series.end()) {
                series.push_back(Series { key, nullptr, {} });
                same = series.end() - 1;
            }
            ICalProperty* recurrence
                = i_cal_component_get_first_property(component, I_CAL_RECURRENCEID_PROPERTY);
            if (recurrence) {
                same->moved.push_back(component);
                g_object_unref(recurrence);
            } else {
                same->master = component;
            }
        }
        Collected collected { this, calendar, cancellable, {}, {} };
        const time_t from = time_t(start.toSecsSinceEpoch());
        const time_t until = time_t(end.toSecsSinceEpoch());
        for (const Series& each : series) {
            // Expanding the repeating event already brings in its moved occurrences, so each.moved
            // is passed over here; expanding those as well would list them twice.
            if (each.master) {
                // Only a repeating event has moved occurrences to leave out: one that does not
                // repeat saves the store a call.
                if (e_cal_util_component_has_recurrences(each.master))
                    collected.moved = movedStarts(calendar, each.uid, cancellable);
                e_cal_client_generate_instances_for_object_sync(calendar, each.master, from, until,
                    cancellable, &Worker::addInstance, &collected);
                // The starts belong to this series alone: left in place, they could hide an
                // occurrence of the next repeating event that begins at the same second.
                collected.moved.clear();
                continue;
            }
            // Reached when the query returned moved occurrences but not their repeating event:
            // each is then expanded by itself.
            for (ICalComponent* component : each.moved)
                e_cal_client_generate_instances_for_object_sync(calendar, component, from, until,
                    cancellable, &Worker::addInstance, &collected);
        }
        g_slist_free_full(objects, g_object_unref);
        // The results of the expansions are not checked, and a cancelled one may have stopped
        // halfway, so this calendar's events are added all together or not at all.
        if (!g_cancellable_is_cancelled(cancellable))
            found.append(collected.events);
    }

    QList<Event> read(const QDateTime& start, const QDateTime& end, GCancellable* cancellable)
    {
        QList<Event> found;
        if (!connect(cancellable))
            return found;
        GList* sources = e_source_registry_list_enabled(registry, E_SOURCE_EXTENSION_CALENDAR);
        sources = g_list_sort(sources, GCompareFunc(e_source_compare_by_display_name));
        for (GList* item = sources; item; item = item->next) {
            // Leaves the loop rather than the function, so that the list of sources is still
            // freed.
            if (g_cancellable_is_cancelled(cancellable))
                break;
            readCalendar(E_SOURCE(item->data), start, end, cancellable, found);
        }
        g_list_free_full(sources, g_object_unref);
        return found;
    }
};

namespace {

// The future's result, or nothing when it has not come within the timeout.
template<typename T>
QCoro::Task<std::optional<T>> resultWithin(QFuture<T> future, std::chrono::milliseconds timeout)
{
    if (!future.isFinished()) {
        if (timeout <= std::chrono::milliseconds(0))
            co_return std::nullopt;
        // The watcher reports through the event loop, so a future that finishes between
        // setFuture() and the await is not missed.
        QFutureWatcher<T> watcher;
        watcher.setFuture(future);
        auto finishing = qCoro(&watcher, &QFutureWatcherBase::finished, timeout);
        co_await finishing;
    }
    // Covers three cases besides success: the time ran out, the promise was destroyed before it
    // finished, which cancels the future, or it finished without a result. Calling result() is
    // valid in none of them.
    if (!future.isFinished() || future.isCanceled() || future.resultCount() == 0)
        co_return std::nullopt;
    co_return future.result();
}

} // namespace

CalendarStoreEds::CalendarStoreEds(QTimeZone local)
    : CalendarStoreEds(std::move(local), Timeouts {})
{
}

CalendarStoreEds::CalendarStoreEds(QTimeZone local, Timeouts timeouts)
    : m_timeouts(timeouts)
    , m_worker(std::make_shared<Worker>(std::move(local)))
{
    // The detached thread cannot be joined; the destructor waits for the ended flag instead. The
    // probe posted next is queued even if the loop is not running yet.
    std::thread(&Worker::body, m_worker).detach();
    probe();
}

CalendarStoreEds::~CalendarStoreEds()
{
    m_worker->close();
    std::unique_lock lock(m_worker->mutex);
    // A thread stuck in a call that ignores its cancellable is left to end by itself; it keeps
    // what it uses.
    if (!m_worker->endedChanged.wait_for(lock, closingWait, [this] { return m_worker->ended; }))
        qCInfo(lcCalendarStore) << "Tavio: the calendar store's thread is still busy at closing";
}

void CalendarStoreEds::probe()
{
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    m_probe = promise->future();
    // The start of the probe is the base for both the connect timeout and the pause before a
    // retry.
    m_probed = std::chrono::steady_clock::now();
    Worker* worker = m_worker.get();
    m_worker->post(newCancellable(), [worker, promise](GCancellable* cancellable) {
        // The access is stored before the promise finishes, so a coroutine woken by the future
        // already reads the new value. A plain store also replaces a denied set by giveUp(): an
        // answer that comes late still opens the calendars.
        const bool answered = worker->connect(cancellable);
        if (answered)
            worker->access = int(Access::fullAccess);
        else
            worker->access = int(Access::denied);
        promise->addResult(answered);
        promise->finish();
    });
}

CalendarSource::Access CalendarStoreEds::access()
{
    // Never waits: the timeout is applied when somebody asks, and a late first answer then reads
    // as denied.
    if (m_worker->access == int(Access::notDetermined)
        && std::chrono::steady_clock::now() - m_probed >= m_timeouts.connect)
        giveUp();
    return Access(int(m_worker->access));
}

void CalendarStoreEds::giveUp()
{
    // The first answer is late: the calendars are left to the other sources meanwhile.
    int known = int(Access::notDetermined);
    // Replaces the value only while it is still undetermined, so an answer that the thread stores
    // at the same moment is not overwritten.
    if (m_worker->access.compare_exchange_strong(known, int(Access::denied)))
        qCInfo(lcCalendarStore) << "Tavio: the calendar store did not answer in time";
}

QCoro::Task<CalendarSource::Access> CalendarStoreEds::requestAccess()
{
    const Access known = access();
    if (known == Access::fullAccess)
        co_return known;
    const auto since = std::chrono::steady_clock::now() - m_probed;
    if (known == Access::denied) {
        // A refusal stands until the retry pause is over and the last probe has ended. The second
        // condition keeps probes from piling up behind a call that hangs.
        if (since < m_timeouts.retry || !m_probe.isFinished())
            co_return known;
        probe();
    }
    // The clock is read again because probe() may just have reset m_probed. With a connect timeout
    // of 3000 ms, say, and a probe begun 1200 ms ago, 1800 ms are left to wait.
    const auto left = m_timeouts.connect
        - std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - m_probed);
    QCoro::Task<std::optional<bool>> waiting = resultWithin(m_probe, left);
    // The test is whether any answer came, not what it was: an answer of false still fills the
    // optional, and the thread has then already stored denied.
    if (!co_await waiting)
        giveUp();
    co_return access();
}

QCoro::Task<QList<CalendarSource::Event>> CalendarStoreEds::events(QDateTime start, QDateTime end)
{
    QCoro::Task<Access> asking = requestAccess();
    if (co_await asking != Access::fullAccess || !start.isValid() || !end.isValid())
        co_return QList<Event> {};
    auto promise = std::make_shared<QPromise<QList<Event>>>();
    promise->start();
    QFuture<QList<Event>> reading = promise->future();
    const Cancellable cancellable = newCancellable();
    Worker* worker = m_worker.get();
    // The dates are copied into the job and the promise is shared with it, because after a timeout
    // this coroutine ends while the job may still be queued or running.
    m_worker->post(cancellable, [worker, promise, start, end](GCancellable* cancel) {
        promise->addResult(worker->read(start, end, cancel));
        promise->finish();
    });
    QCoro::Task<std::optional<QList<Event>>> waiting = resultWithin(reading, m_timeouts.read);
    const std::optional<QList<Event>> found = co_await waiting;
    if (!found) {
        // Makes the abandoned job stop early, so that it does not hold up the jobs queued behind
        // it; whatever it still puts into the promise is read by nobody.
        g_cancellable_cancel(cancellable.get());
        qCInfo(lcCalendarStore) << "Tavio: the calendar store did not answer in time: its events"
                                   " are left out";
        co_return QList<Event> {};
    }
    co_return *found;
}
