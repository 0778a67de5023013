#include "Summaries/DayEndFacts.h"

#include "Family/FamilyAnswer.h"
#include "Summaries/SummaryQueries.h"

#include <QJsonObject>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

std::optional<QString> nonEmptyText(const QJsonObject& row, const QString& key)
{
    const QJsonValue value = row.value(key);
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

} // namespace

QStringList ticketsClosed(
    const QByteArray& reply, const QDateTime& day, const QTimeZone& hubZone, const QTimeZone& zone)
{
    const auto rows = apiRows(reply);
    if (!rows)
        return {};
    const QDate wanted = day.toTimeZone(zone).date();
    QStringList closed;
    for (const QJsonObject& row : *rows) {
        // A text "ticket_status", even empty, wins over "status".
        QString status;
        if (const QJsonValue ticketStatus = row.value(u"ticket_status"_s); ticketStatus.isString())
            status = ticketStatus.toString();
        else if (const QJsonValue plain = row.value(u"status"_s); plain.isString())
            status = plain.toString();
        if (status != u"resolved"_s && status != u"closed"_s)
            continue;
        auto closedAt = orbelineDate(row.value(u"resolved_at"_s), hubZone);
        if (!closedAt)
            closedAt = orbelineDate(row.value(u"closed_date"_s), hubZone);
        if (!closedAt || closedAt->toTimeZone(zone).date() != wanted)
            continue;
        const QString subject = nonEmptyText(row, u"subject"_s).value_or(u"Sans objet"_s);
        const auto number = nonEmptyText(row, u"ticket_number"_s);
        closed.append(number ? *number + u" · "_s + subject : subject);
    }
    return closed;
}

QStringList releasesToday(
    const QList<TavioNotification>& inbox, const QDateTime& day, const QTimeZone& zone)
{
    const QDate wanted = day.toTimeZone(zone).date();
    QList<const TavioNotification*> kept;
    for (const TavioNotification& item : inbox)
        if (item.event() == u"release.published"_s && item.date.toTimeZone(zone).date() == wanted)
            kept.append(&item);
    std::stable_sort(kept.begin(), kept.end(),
        [](const TavioNotification* a, const TavioNotification* b) { return a->date < b->date; });
    QStringList titles;
    for (const TavioNotification* item : kept)
        if (!titles.contains(item->title))
            titles.append(item->title);
    return titles;
}

QList<DayEvent> tomorrowEvents(
    const QList<DayEvent>& events, const QDateTime& after, const QTimeZone& zone)
{
    return eventsOn(events, after.toTimeZone(zone).date().addDays(1), zone);
}
