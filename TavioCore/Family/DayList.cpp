#include "Family/DayList.h"

#include "Base/Plural.h"
#include "Family/FamilyText.h"
#include "Family/OdrinAnswers.h"

#include <QSet>

#include <algorithm>
#include <charconv>

using namespace Qt::StringLiterals;

namespace {

// Seconds in their shortest round-trip form, with ".0" when whole ("1741941000.0").
QString secondsText(const QDateTime& instant)
{
    const double seconds = double(instant.toMSecsSinceEpoch()) / 1000.0;
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, seconds);
    QString text = error == std::errc() ? QString::fromLatin1(buffer, end - buffer)
                                        : QString::number(seconds, 'g', 17);
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += u".0"_s;
    return text;
}

QString sourceWord(DayItem::Kind kind)
{
    switch (kind) {
    case DayItem::Kind::task:
        return u"tâche Orbeline"_s;
    case DayItem::Kind::event:
        return u"agenda"_s;
    case DayItem::Kind::reminder:
        return u"rappel"_s;
    case DayItem::Kind::odrin:
        return u"tâche Odrin"_s;
    }
    return {};
}

} // namespace

QString toString(DayItem::Kind kind)
{
    switch (kind) {
    case DayItem::Kind::task:
        return u"task"_s;
    case DayItem::Kind::event:
        return u"event"_s;
    case DayItem::Kind::reminder:
        return u"reminder"_s;
    case DayItem::Kind::odrin:
        return u"odrin"_s;
    }
    return {};
}

template<> std::optional<DayItem::Kind> fromString<DayItem::Kind>(const QString& raw)
{
    for (DayItem::Kind kind : { DayItem::Kind::task, DayItem::Kind::event, DayItem::Kind::reminder,
             DayItem::Kind::odrin }) {
        if (toString(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

QList<DayItem> dayItems(const QList<OrbelineTask>& tasks, const QList<DayEvent>& events,
    const QList<Reminder>& reminders, const std::optional<OdrinTasks>& odrin, const QDateTime& now,
    const QTimeZone& zone)
{
    const QDate todayDate = now.toTimeZone(zone).date();
    const QDateTime today = todayDate.startOfDay(zone);
    const QDateTime tomorrow = todayDate.addDays(1).startOfDay(zone);

    QList<DayItem> rows = odrinDayItems(odrin, now, zone);
    for (const OrbelineTask& task : tasks) {
        if (!task.due || *task.due >= tomorrow)
            continue;
        DayItem row { u"task-"_s + QString::number(task.id), DayItem::Kind::task };
        row.title = task.title;
        row.detail = task.missionTitle;
        row.late = *task.due < today;
        rows.append(row);
    }
    for (qsizetype i = 0; i < events.size(); ++i) {
        const DayEvent& event = events.at(i);
        QDateTime end = event.end.value_or(event.start);
        if (event.allDay) {
            const QDateTime dayAfter
                = event.start.toTimeZone(zone).date().addDays(1).startOfDay(zone);
            end = std::max(end, dayAfter);
        }
        if (!(event.start < tomorrow && end > now))
            continue;
        DayItem row { u"event-"_s + QString::number(i) + u'-' + secondsText(event.start),
            DayItem::Kind::event };
        if (!event.allDay)
            row.time = event.start;
        row.title = event.title.value_or(u"Occupé"_s);
        rows.append(row);
    }
    for (const Reminder& reminder : reminders) {
        if (reminder.done || reminder.due >= tomorrow)
            continue;
        DayItem row { u"reminder-"_s + reminder.id.toString(QUuid::WithoutBraces).toUpper(),
            DayItem::Kind::reminder };
        row.time = reminder.due;
        row.title = reminder.text;
        row.late = reminder.due < now;
        rows.append(row);
    }

    // One id, one row: a repeated hub task or reminder keeps its first place.
    QList<DayItem> unique;
    QSet<QString> ids;
    for (DayItem& row : rows) {
        if (ids.contains(row.id))
            continue;
        ids.insert(row.id);
        unique.append(std::move(row));
    }
    // Stable: equal rows keep the gathering order.
    std::stable_sort(unique.begin(), unique.end(), [](const DayItem& a, const DayItem& b) {
        if (a.time.has_value() != b.time.has_value())
            return !a.time.has_value();
        if (!a.time)
            return a.late && !b.late;
        return *a.time < *b.time;
    });
    return unique;
}

QString daySummary(const QList<DayItem>& items, const QTimeZone& zone)
{
    if (items.isEmpty())
        return u"Rien de prévu aujourd'hui : ni tâche, ni rendez-vous, ni rappel."_s;
    QStringList lines;
    for (const DayItem& item : items) {
        QString when;
        if (item.time)
            when = hourText(*item.time, zone);
        else if (item.kind == DayItem::Kind::event)
            when = u"journée"_s;
        else
            when = item.late ? u"en retard"_s : u"à faire"_s;
        lines.append(u"- "_s
            + FamilyText::joinParts({ { {}, when }, { u" · "_s, item.title },
                { u" — "_s, item.detail.value_or(QString()) } })
            + u" ("_s + sourceWord(item.kind) + u')');
    }
    return u"Aujourd'hui :\n"_s + lines.join(u'\n');
}

QString ticketsSummary(const OrbelineHome& home)
{
    if (!home.ticketTotal)
        return u"Ce compte Orbeline ne voit pas les tickets."_s;
    const qint64 total = *home.ticketTotal;
    if (total < 1)
        return u"Aucun ticket ouvert."_s;
    QStringList lines;
    for (const OrbelineTicket& ticket : home.tickets) {
        QStringList parts;
        if (ticket.number)
            parts.append(u'#' + *ticket.number);
        if (!ticket.subject.isEmpty())
            parts.append(ticket.subject);
        if (ticket.company)
            parts.append(*ticket.company);
        if (ticket.priority) {
            const QString lower = ticket.priority->toLower();
            if (lower == u"urgent" || lower == u"high")
                parts.append(u"priorité "_s + *ticket.priority);
        }
        lines.append(u"- "_s + parts.join(u" · "_s));
    }
    QString head = plural(total, u"ticket ouvert"_s, u"tickets ouverts"_s);
    if (home.tickets.size() < total)
        head += u" (les "_s + QString::number(home.tickets.size()) + u" plus urgents) :\n"_s;
    else
        head += u" :\n"_s;
    return head + lines.join(u'\n');
}
