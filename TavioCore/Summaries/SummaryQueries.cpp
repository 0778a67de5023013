#include "Summaries/SummaryQueries.h"

#include "Base/Decimal.h"
#include "Base/Json.h"
#include "Family/FamilyAnswer.h"
#include "Family/FamilyText.h"
#include "Summaries/RunnerDate.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The elements of an array member, or nothing when one of them is not an object.
std::optional<QList<QJsonObject>> objectArray(const QByteArray& reply, const QString& member)
{
    const std::optional<QJsonObject> document = JsonRead::object(reply);
    if (!document)
        return std::nullopt;
    const QJsonValue items = document->value(member);
    if (!items.isArray())
        return std::nullopt;
    QList<QJsonObject> objects;
    for (const QJsonValue& item : items.toArray()) {
        if (!item.isObject())
            return std::nullopt;
        objects.append(item.toObject());
    }
    return objects;
}

// A ticket field as text: a non-empty text as it stands, or a number's decimal text (true
// reads "1", false "0"); anything else is absent.
std::optional<QString> ticketField(const QJsonObject& row, const QString& key)
{
    const QJsonValue value = row.value(key);
    if (value.isString()) {
        QString text = value.toString();
        if (text.isEmpty())
            return std::nullopt;
        return text;
    }
    if (value.isBool())
        return value.toBool() ? u"1"_s : u"0"_s;
    if (value.isDouble()) {
        // Integers beyond 2^53 keep their exact digits.
        if (const auto exact = JsonRead::integer(value))
            return QString::number(*exact);
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    return std::nullopt;
}

qint64 allowedWaitSeconds(const std::optional<QString>& priority)
{
    static const QHash<QString, qint64> hours { { u"urgent"_s, 4 }, { u"high"_s, 8 },
        { u"normal"_s, 24 }, { u"low"_s, 72 } };
    return hours.value(priority.value_or(QString()).toLower(), 24) * 3600;
}

} // namespace

RunCounts runCounts(const QByteArray& reply, const QDateTime& from, const QDateTime& to)
{
    const auto runs = objectArray(reply, u"runs"_s);
    if (!runs)
        return {};
    RunCounts counts;
    for (const QJsonObject& run : *runs) {
        const auto started = runnerDate(run.value(u"started_at"_s));
        if (!started || *started < from || *started >= to)
            continue;
        const QJsonValue status = run.value(u"status"_s);
        if (!status.isString())
            continue;
        const QString text = status.toString();
        if (text == u"success"_s)
            ++counts.ok;
        else if (text == u"failure"_s || text == u"failed"_s || text == u"timeout"_s)
            ++counts.failed;
    }
    return counts;
}

QList<DayEvent> eventsOn(const QList<DayEvent>& events, QDate day, const QTimeZone& zone)
{
    const QDateTime dayStart = day.startOfDay(zone);
    const QDateTime dayEnd = day.addDays(1).startOfDay(zone);
    QList<DayEvent> kept;
    for (const DayEvent& event : events) {
        const QDateTime end = event.end.value_or(event.start);
        const bool overlaps = event.start < dayEnd && end > dayStart;
        const bool startsInside = dayStart <= event.start && event.start < dayEnd;
        if (overlaps || startsInside)
            kept.append(event);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const DayEvent& a, const DayEvent& b) {
        if (a.allDay != b.allDay)
            return a.allDay;
        return a.start < b.start;
    });
    return kept;
}

QList<DayEvent> eventsOn(const QList<DayEvent>& events, const QDateTime& day, const QTimeZone& zone)
{
    return eventsOn(events, day.toTimeZone(zone).date(), zone);
}

QDateTime nightStart(const QDateTime& now, const QTimeZone& zone)
{
    return now.toTimeZone(zone).date().startOfDay(zone).addSecs(-4 * 3600);
}

QStringList releases(
    const QList<TavioNotification>& inbox, const QDateTime& from, const QDateTime& to)
{
    QList<const TavioNotification*> kept;
    for (const TavioNotification& item : inbox)
        if (item.event() == u"release.published"_s && from <= item.date && item.date < to)
            kept.append(&item);
    std::stable_sort(kept.begin(), kept.end(),
        [](const TavioNotification* a, const TavioNotification* b) { return a->date < b->date; });
    QStringList titles;
    for (const TavioNotification* item : kept)
        if (!titles.contains(item->title))
            titles.append(item->title);
    return titles;
}

QList<Morning::Call> missedCalls(const QList<TavioNotification>& inbox, const QDateTime& since)
{
    QList<const TavioNotification*> kept;
    for (const TavioNotification& item : inbox)
        if (item.event() == u"call.missed"_s && item.date >= since)
            kept.append(&item);
    std::stable_sort(kept.begin(), kept.end(),
        [](const TavioNotification* a, const TavioNotification* b) { return a->date > b->date; });
    QList<Morning::Call> calls;
    QSet<VunRef> taken;
    for (const TavioNotification* item : kept) {
        if (!item->ref || item->ref->kind() != VunRef::Kind::call || taken.contains(*item->ref))
            continue;
        taken.insert(*item->ref);
        QString who = FamilyText::trimSpaces(item->title).toString();
        if (who.isEmpty())
            who = u"Inconnu"_s;
        calls.append(Morning::Call { who, *item->ref });
    }
    return calls;
}

QStringList lateTickets(const QByteArray& reply, const QDateTime& now)
{
    const auto rows = apiRows(reply);
    if (!rows)
        return {};
    const QTimeZone utc = QTimeZone::utc();
    QStringList late;
    for (const QJsonObject& row : *rows) {
        if (ticketField(row, u"state"_s).value_or(u"1"_s) != u"1"_s)
            continue;
        const QString status = ticketField(row, u"ticket_status"_s)
                                   .value_or(ticketField(row, u"status"_s).value_or(u"open"_s));
        if (status != u"open"_s && status != u"in_progress"_s)
            continue;

        const auto replyText = ticketField(row, u"reply_count"_s);
        const auto replies = replyText ? Decimal::integer(*replyText) : std::nullopt;
        std::optional<QDateTime> waitingSince;
        if (replies && *replies != 0)
            waitingSince = orbelineDate(row.value(u"modified"_s), utc);
        if (!waitingSince)
            waitingSince = orbelineDate(row.value(u"created"_s), utc);
        const auto due = orbelineDate(row.value(u"due_at"_s), utc);

        const bool pastDue = due && now > *due;
        const bool waitedTooLong = waitingSince
            && waitingSince->msecsTo(now)
                > allowedWaitSeconds(ticketField(row, u"priority"_s)) * 1000;
        if (!pastDue && !waitedTooLong)
            continue;

        const QString subject = ticketField(row, u"subject"_s).value_or(u"Sans objet"_s);
        const auto number = ticketField(row, u"ticket_number"_s);
        late.append(number ? *number + u" · "_s + subject : subject);
    }
    return late;
}
