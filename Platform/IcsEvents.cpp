#include "Platform/IcsEvents.h"

#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QHash>
#include <QSet>

#include <libical/ical.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>

using Event = CalendarSource::Event;
using IcsEvents::Bound;
using IcsEvents::Limits;

namespace {

// What is left of a read's bounds, and the first one it went past.
struct Budget {
    const Limits& limits;
    QDeadlineTimer deadline;
    std::optional<Bound> exceeded = std::nullopt;

    bool spent(Bound bound)
    {
        if (!exceeded)
            exceeded = bound;
        return true;
    }
    bool outOfTime() { return deadline.hasExpired() && spent(Bound::time); }
};

// ---- Leaving out far events before libical reads the text.
//
// Reading a large calendar costs most of its time in the parser. A VEVENT whose DTSTART and
// DTEND dates lie two days or more away from the interval cannot touch it, whatever its zone,
// so its lines are dropped first; events that repeat, move an occurrence or last a DURATION
// are always kept.

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

bool sameLetters(QByteArrayView a, QByteArrayView upperCase)
{
    if (a.size() != upperCase.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upperCase[i])
            return false;
    return true;
}

// Whether a content line is of that property (given in upper case): its name, then ":" or ";".
bool hasName(QByteArrayView line, QByteArrayView name)
{
    if (line.size() <= name.size())
        return false;
    const char next = line[name.size()];
    return (next == ':' || next == ';') && sameLetters(line.first(name.size()), name);
}

// The date that begins a property's value (yyyymmdd): the value follows the first ":" outside
// a quoted parameter.
std::optional<QDate> leadingDate(QByteArrayView line)
{
    bool quoted = false;
    qsizetype colon = -1;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon < 0 || line.size() < colon + 9)
        return std::nullopt;
    int digits[8];
    for (int i = 0; i < 8; ++i) {
        const char c = line[colon + 1 + i];
        if (c < '0' || c > '9')
            return std::nullopt;
        digits[i] = c - '0';
    }
    const QDate date(digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3],
        digits[4] * 10 + digits[5], digits[6] * 10 + digits[7]);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

class FarEventFilter {
public:
    FarEventFilter(QDate first, QDate last, Budget& budget)
        : m_first(first)
        , m_last(last)
        , m_budget(budget)
    {
    }

    // Nothing when the text goes past a bound: too deep, a line too long, out of time.
    std::optional<QByteArray> filter(const QByteArray& text)
    {
        m_out.clear();
        m_out.reserve(text.size());
        m_text = text;
        qsizetype logicalBegin = 0;
        QByteArray logical;
        qsizetype pos = 0;
        qsizetype lines = 0;
        while (pos < text.size()) {
            if (++lines % 1024 == 0 && m_budget.outOfTime())
                return std::nullopt;
            qsizetype newline = text.indexOf('\n', pos);
            const qsizetype next = newline < 0 ? text.size() : newline + 1;
            QByteArrayView physical(text.constData() + pos, next - pos);
            while (!physical.isEmpty() && (physical.back() == '\n' || physical.back() == '\r'))
                physical.chop(1);
            const bool continuation
                = !physical.isEmpty() && (physical.front() == ' ' || physical.front() == '\t');
            const qsizetype length
                = continuation && pos > 0 ? logical.size() + physical.size() - 1 : physical.size();
            if (length > m_budget.limits.lineBytes && m_budget.spent(Bound::lineLength))
                return std::nullopt;
            if (continuation && pos > 0) {
                logical.append(physical.sliced(1));
            } else {
                if (pos > 0 && !handle(logical, logicalBegin, pos))
                    return std::nullopt;
                logical = physical.toByteArray();
                logicalBegin = pos;
            }
            pos = next;
        }
        if (!text.isEmpty() && !handle(logical, logicalBegin, text.size()))
            return std::nullopt;
        // An event left open by a cut text goes to libical as it was.
        if (m_inEvent)
            m_out.append(QByteArrayView(m_text).sliced(m_eventBegin));
        return m_out;
    }

private:
    // False when the line nests components past the bound. libical nests on every BEGIN and
    // closes the innermost component on every END, whatever their names: so is the depth here.
    bool handle(QByteArrayView line, qsizetype begin, qsizetype end)
    {
        const QByteArrayView bytes = QByteArrayView(m_text).sliced(begin, end - begin);
        if (hasName(line, "BEGIN")) {
            if (m_depth >= m_budget.limits.depth && m_budget.spent(Bound::depth))
                return false;
            if (!m_inEvent && m_depth == 1 && sameLetters(line, "BEGIN:VEVENT")) {
                m_inEvent = true;
                m_eventBegin = begin;
                m_eventDepth = m_depth + 1;
                m_keep = false;
                m_start.reset();
                m_end.reset();
            }
            ++m_depth;
        } else if (hasName(line, "END")) {
            m_depth = std::max(m_depth - 1, 0);
            if (m_inEvent && m_depth == m_eventDepth - 1) {
                m_inEvent = false;
                if (keepEvent())
                    m_out.append(QByteArrayView(m_text).sliced(m_eventBegin, end - m_eventBegin));
                return true;
            }
        } else if (m_inEvent && m_depth == m_eventDepth) {
            if (hasName(line, "RRULE") || hasName(line, "RDATE") || hasName(line, "EXRULE")
                || hasName(line, "RECURRENCE-ID") || hasName(line, "DURATION"))
                m_keep = true;
            else if (hasName(line, "DTSTART"))
                m_start = leadingDate(line);
            else if (hasName(line, "DTEND"))
                m_end = leadingDate(line);
        }
        if (!m_inEvent)
            m_out.append(bytes);
        return true;
    }

    bool keepEvent() const
    {
        if (m_keep || !m_start)
            return true;
        const QDate end = std::max(*m_start, m_end.value_or(*m_start));
        return m_start->addDays(-2) <= m_last && end.addDays(2) >= m_first;
    }

    QDate m_first;
    QDate m_last;
    Budget& m_budget;
    QByteArray m_text;
    QByteArray m_out;
    int m_depth = 0;
    bool m_inEvent = false;
    qsizetype m_eventBegin = 0;
    int m_eventDepth = 0;
    bool m_keep = false;
    std::optional<QDate> m_start;
    std::optional<QDate> m_end;
};

// ---- Occurrences.

// A time's key: seconds since 1970 for zoned and UTC times, the wall time read as UTC for
// floating times and dates (as libical gives the occurrences of those).
qint64 keyOf(const icaltimetype& time)
{
    return qint64(icaltime_as_timet_with_zone(time, time.zone));
}

struct Shape {
    bool allDay = false;
    bool floating = false; // neither UTC nor in a zone: local wall time
    std::optional<qint64> seconds; // timed: DTEND minus DTSTART; absent without an end
    qint64 days = 1; // all day
};

Shape shapeOf(icalcomponent* event, const icaltimetype& start)
{
    Shape shape;
    shape.allDay = icaltime_is_date(start);
    shape.floating = !shape.allDay && !icaltime_is_utc(start) && !start.zone;
    const icaltimetype end = icalcomponent_get_dtend(event);
    if (icaltime_is_null_time(end))
        return shape;
    if (shape.allDay) {
        const qint64 days
            = QDate(start.year, start.month, start.day).daysTo(QDate(end.year, end.month, end.day));
        shape.days = std::max<qint64>(days, 1);
    } else {
        shape.seconds = std::max<qint64>(keyOf(end) - keyOf(start), 0);
    }
    return shape;
}

// A floating time: the wall time (given as UTC) in the local zone. One that the local clock
// skips, moving forward, is read with the offset from before the gap (RFC 5545, 3.3.5).
QDateTime localWallTime(const QDateTime& wall, const QTimeZone& local)
{
    const QDateTime moment(wall.date(), wall.time(), local);
    if (moment.isValid())
        return moment;
    return wall.addSecs(-local.offsetFromUtc(wall.addDays(-1))).toTimeZone(local);
}

// The occurrence that begins at a key, with the shape of its event.
std::pair<QDateTime, std::optional<QDateTime>> occurrence(
    qint64 key, const Shape& shape, const QTimeZone& local)
{
    const QDateTime wall = QDateTime::fromSecsSinceEpoch(key, QTimeZone::utc());
    if (shape.allDay) {
        const QDate day = wall.date();
        return { day.startOfDay(local), day.addDays(shape.days).startOfDay(local) };
    }
    const QDateTime start = shape.floating ? localWallTime(wall, local) : wall;
    if (!shape.seconds)
        return { start, std::nullopt };
    if (shape.floating)
        return { start, localWallTime(wall.addSecs(*shape.seconds), local) };
    return { start, start.addSecs(*shape.seconds) };
}

Event describe(icalcomponent* event)
{
    Event described;
    if (const char* summary = icalcomponent_get_summary(event))
        described.title = QString::fromUtf8(summary);
    switch (icalcomponent_get_status(event)) {
    case ICAL_STATUS_CANCELLED:
        described.status = CalendarSource::Status::canceled;
        break;
    case ICAL_STATUS_TENTATIVE:
        described.status = CalendarSource::Status::tentative;
        break;
    case ICAL_STATUS_CONFIRMED:
        described.status = CalendarSource::Status::confirmed;
        break;
    default:
        break;
    }
    if (icalproperty* transp = icalcomponent_get_first_property(event, ICAL_TRANSP_PROPERTY)) {
        const icalproperty_transp value = icalproperty_get_transp(transp);
        if (value == ICAL_TRANSP_TRANSPARENT || value == ICAL_TRANSP_TRANSPARENTNOCONFLICT)
            described.availability = CalendarSource::Availability::free;
    }
    return described;
}

void collect(icalcomponent* component, QList<icalcomponent*>& events)
{
    for (icalcomponent* child = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT);
         child; child = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
        const icalcomponent_kind kind = icalcomponent_isa(child);
        if (kind == ICAL_VEVENT_COMPONENT)
            events.append(child);
        else if (kind == ICAL_VCALENDAR_COMPONENT || kind == ICAL_XROOT_COMPONENT)
            collect(child, events);
    }
}

std::optional<icaltimetype> recurrenceID(icalcomponent* event)
{
    icalproperty* property = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
    if (!property)
        return std::nullopt;
    const icaltimetype time = icalproperty_get_datetime_with_component(property, event);
    if (icaltime_is_null_time(time))
        return std::nullopt;
    return time;
}

bool repeats(icalcomponent* event)
{
    return icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY)
        || icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY);
}

// The keys of a date-time property's values, each read in its own zone.
// Each conversion of a time far from today may cost libical a zone's changes: the time bound
// is looked at between them.
QList<qint64> keysOf(icalcomponent* event, icalproperty_kind kind, Budget& budget)
{
    QList<qint64> keys;
    for (icalproperty* property = icalcomponent_get_first_property(event, kind);
         property && !budget.outOfTime(); property = icalcomponent_get_next_property(event, kind)) {
        icaltimetype time = icalproperty_get_datetime_with_component(property, event);
        if (icaltime_is_null_time(time) && kind == ICAL_RDATE_PROPERTY)
            time = icalproperty_get_rdate(property).period.start;
        if (!icaltime_is_null_time(time))
            keys.append(keyOf(time));
    }
    return keys;
}

// libical reads an RDATE's TZID as UTC: the added dates are taken out of the event before it
// expands the rule, and added back in their own zone.
QList<qint64> takeAddedDates(icalcomponent* event, Budget& budget)
{
    const QList<qint64> keys = keysOf(event, ICAL_RDATE_PROPERTY, budget);
    QList<icalproperty*> added;
    for (icalproperty* property = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY);
         property; property = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY))
        added.append(property);
    for (icalproperty* property : std::as_const(added)) {
        icalcomponent_remove_property(event, property);
        icalproperty_free(property);
    }
    return keys;
}

icaltimetype utcTime(const QDateTime& moment)
{
    return icaltime_from_timet_with_zone(
        time_t(moment.toSecsSinceEpoch()), 0, icaltimezone_get_utc_timezone());
}

// The keys of the times an event's rules (RRULE or EXRULE) give in [from, to]: false when they
// pass the occurrences' bound or the read's time. The rules are walked here one step at a time,
// so that a rule with no end (every second, for ever) costs no more than the bounds.
// libical looks for a rule's next time one frequency step at a time, up to the year 2582, in a
// call that cannot be stopped: a rule by the second or the minute that limits the dates (30
// February, a day of a week number) takes hours to find that there is none. So those are not
// walked, nor rules by the hour that pick days of the year, of the month or weeks.
bool walkable(const icalrecurrencetype& rule)
{
    const auto has = [](const short* values) { return values[0] != ICAL_RECURRENCE_ARRAY_MAX; };
    if (rule.freq == ICAL_SECONDLY_RECURRENCE || rule.freq == ICAL_MINUTELY_RECURRENCE)
        return false;
    if (rule.freq == ICAL_HOURLY_RECURRENCE)
        return !has(rule.by_month_day) && !has(rule.by_year_day) && !has(rule.by_week_no);
    return true;
}

// libical finds all of a zone's changes from its start up to the year it converts, in one call
// that cannot be stopped, and again at each conversion of a time past 2037; it goes as far as
// the year 2582. A zone's rules are walked here first, within the bounds, up to a few years past
// the interval read, and their changes counted as far as libical would go (a monthly or yearly
// rule changes about as often each year): a zone with more changes than the occurrences' bound,
// or that changes more often than monthly, is not read.
constexpr int lastZoneYear = 2582;

bool readableZone(icalcomponent* zone, int horizon, Budget& budget)
{
    double changes = 0;
    for (icalcomponent* change = icalcomponent_get_first_component(zone, ICAL_ANY_COMPONENT);
         change; change = icalcomponent_get_next_component(zone, ICAL_ANY_COMPONENT)) {
        changes += 1 + icalcomponent_count_properties(change, ICAL_RDATE_PROPERTY);
        const icaltimetype start = icalcomponent_get_dtstart(change);
        for (icalproperty* property = icalcomponent_get_first_property(change, ICAL_RRULE_PROPERTY);
             property; property = icalcomponent_get_next_property(change, ICAL_RRULE_PROPERTY)) {
            const icalrecurrencetype rule = icalproperty_get_rrule(property);
            if (rule.freq != ICAL_MONTHLY_RECURRENCE && rule.freq != ICAL_YEARLY_RECURRENCE)
                return !budget.spent(Bound::zone);
            icalrecur_iterator* iterator
                = icaltime_is_null_time(start) ? nullptr : icalrecur_iterator_new(rule, start);
            if (!iterator)
                continue;
            const int last = std::clamp(std::max(horizon, start.year + 20), 1, lastZoneYear);
            int found = 0;
            bool ended = false;
            while (!budget.outOfTime()) {
                const icaltimetype time = icalrecur_iterator_next(iterator);
                ended = icaltime_is_null_time(time);
                if (ended || time.year > last || ++found > budget.limits.occurrences)
                    break;
            }
            icalrecur_iterator_free(iterator);
            if (budget.exceeded)
                return false;
            const int walked = std::max(last - start.year + 1, 1);
            changes += ended ? found
                             : double(found) * std::max(lastZoneYear - start.year + 1, 1) / walked;
            if (changes > budget.limits.occurrences)
                return !budget.spent(Bound::zone);
        }
    }
    return true;
}

// A time's zone is looked up in the components around it: every zone of the text counts (the
// depth is bounded).
bool readableZones(icalcomponent* component, int horizon, Budget& budget)
{
    if (icalcomponent_isa(component) == ICAL_VTIMEZONE_COMPONENT)
        return readableZone(component, horizon, budget);
    for (icalcomponent* child = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT);
         child; child = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT))
        if (!readableZones(child, horizon, budget))
            return false;
    return true;
}

bool ruleKeys(icalcomponent* event, icalproperty_kind kind, const icaltimetype& dtstart,
    const icaltimetype& from, const icaltimetype& to, Budget& budget, QList<qint64>& keys)
{
    for (icalproperty* rule = icalcomponent_get_first_property(event, kind); rule;
         rule = icalcomponent_get_next_property(event, kind)) {
        const icalrecurrencetype recurrence = kind == ICAL_EXRULE_PROPERTY
            ? icalproperty_get_exrule(rule)
            : icalproperty_get_rrule(rule);
        if (!walkable(recurrence) && budget.spent(Bound::occurrences))
            return false;
        icalrecur_iterator* iterator = icalrecur_iterator_new(recurrence, dtstart);
        if (!iterator)
            continue;
        if (recurrence.count == 0)
            icalrecur_iterator_set_start(iterator, from);
        bool within = true;
        for (;;) {
            if (budget.outOfTime()) {
                within = false;
                break;
            }
            const icaltimetype time = icalrecur_iterator_next(iterator);
            if (icaltime_is_null_time(time) || icaltime_compare(time, to) > 0)
                break;
            if (icaltime_compare(time, from) < 0)
                continue;
            if (keys.size() >= budget.limits.occurrences && budget.spent(Bound::occurrences)) {
                within = false;
                break;
            }
            keys.append(keyOf(time));
        }
        icalrecur_iterator_free(iterator);
        if (!within)
            return false;
    }
    return true;
}

struct Reader {
    QDateTime start;
    QDateTime end;
    QTimeZone local;
    QList<Event> found;

    void add(const Event& event, const QDateTime& from, const std::optional<QDateTime>& to)
    {
        const QDateTime until = to.value_or(from);
        const bool overlaps = from < end && until > start;
        const bool startsInside = start <= from && from < end;
        if (!overlaps && !startsInside)
            return;
        Event kept = event;
        kept.start = from;
        kept.end = to;
        found.append(kept);
    }
};

} // namespace

namespace IcsEvents {

const char* toString(Bound bound)
{
    switch (bound) {
    case Bound::depth:
        return "components nested too deep";
    case Bound::lineLength:
        return "a line too long";
    case Bound::occurrences:
        return "an event repeating too often";
    case Bound::zone:
        return "a time zone changing too often";
    case Bound::time:
        return "too long to read";
    }
    return "";
}

Reading read(const QByteArray& text, const QDateTime& start, const QDateTime& end,
    const QTimeZone& local, const Limits& limits)
{
    if (text.isEmpty() || !start.isValid() || !end.isValid())
        return {};
    static std::once_flag quiet;
    std::call_once(quiet, [] { icalerror_set_errors_are_fatal(0); });
    Budget budget { limits, QDeadlineTimer(limits.time) };
    const auto refused = [&budget] { return Reading { {}, budget.exceeded }; };

    FarEventFilter filter(start.toUTC().date(), end.toUTC().date(), budget);
    const std::optional<QByteArray> kept = filter.filter(text);
    if (!kept)
        return refused();
    icalcomponent* root = icalparser_parse_string(kept->constData());
    if (!root)
        return {};
    const std::unique_ptr<icalcomponent, void (*)(icalcomponent*)> owner(root, icalcomponent_free);
    if (budget.outOfTime())
        return refused();
    if (!readableZones(root, std::max(end.toUTC().date().year(), 2037) + 5, budget))
        return refused();

    QList<icalcomponent*> events;
    if (icalcomponent_isa(root) == ICAL_VEVENT_COMPONENT)
        events.append(root);
    else
        collect(root, events);

    // Occurrences replaced by an event of their own: by UID, the keys of their original times.
    QHash<QByteArray, QSet<qint64>> moved;
    for (icalcomponent* event : std::as_const(events)) {
        if (budget.outOfTime())
            return refused();
        if (const std::optional<icaltimetype> id = recurrenceID(event)) {
            const char* uid = icalcomponent_get_uid(event);
            moved[QByteArray(uid ? uid : "")].insert(keyOf(*id));
        }
    }

    Reader reader { start, end, local, {} };
    for (icalcomponent* event : std::as_const(events)) {
        if (budget.outOfTime())
            return refused();
        const icaltimetype dtstart = icalcomponent_get_dtstart(event);
        if (icaltime_is_null_time(dtstart))
            continue;
        const Shape shape = shapeOf(event, dtstart);
        Event described = describe(event);
        described.allDay = shape.allDay;

        if (recurrenceID(event) || !repeats(event)) {
            const auto [from, to] = occurrence(keyOf(dtstart), shape, local);
            reader.add(described, from, to);
            continue;
        }
        const QList<qint64> added = takeAddedDates(event, budget);
        // Wide enough for any zone and for an occurrence that began before the interval.
        const qint64 length = shape.allDay ? shape.days * 86400 : shape.seconds.value_or(0);
        const icaltimetype first = utcTime(start.addSecs(-length - 2 * 86400));
        const icaltimetype last = utcTime(end.addSecs(2 * 86400));
        QList<qint64> keys { keyOf(dtstart) };
        QList<qint64> excludedList = keysOf(event, ICAL_EXDATE_PROPERTY, budget);
        if (!ruleKeys(event, ICAL_RRULE_PROPERTY, dtstart, first, last, budget, keys)
            || !ruleKeys(event, ICAL_EXRULE_PROPERTY, dtstart, first, last, budget, excludedList))
            return refused();
        if (budget.exceeded)
            return refused();
        const QSet<qint64> excluded(excludedList.begin(), excludedList.end());
        keys.append(added);
        keys.removeIf([&](qint64 key) { return excluded.contains(key); });
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        const char* uid = icalcomponent_get_uid(event);
        const QSet<qint64> replaced = moved.value(QByteArray(uid ? uid : ""));
        for (const qint64 key : std::as_const(keys)) {
            if (replaced.contains(key))
                continue;
            const auto [from, to] = occurrence(key, shape, local);
            reader.add(described, from, to);
        }
    }
    return { reader.found, std::nullopt };
}

} // namespace IcsEvents
