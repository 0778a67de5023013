#include "Family/OrbelineHome.h"

#include "Base/Decimal.h"
#include "Base/Json.h"
#include "Family/FamilyText.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

std::optional<QDate> readDay(QStringView text)
{
    const auto year = Decimal::digits(text, 0, 4);
    const auto month = Decimal::digits(text, 5, 2);
    const auto day = Decimal::digits(text, 8, 2);
    if (!year || !month || !day || text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    const QDate date(*year, *month, *day);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

std::optional<QTime> readTime(QStringView text)
{
    const auto hour = Decimal::digits(text, 0, 2);
    const auto minute = Decimal::digits(text, 3, 2);
    const auto second = Decimal::digits(text, 6, 2);
    if (text.size() != 8 || !hour || !minute || !second || text[2] != u':' || text[5] != u':')
        return std::nullopt;
    const QTime time(*hour, *minute, *second);
    return time.isValid() ? std::optional(time) : std::nullopt;
}

// A text trimmed of tabs and spaces; nothing when empty or not a text.
std::optional<QString> textOf(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = FamilyText::trimSpaces(value.toString()).toString();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// The objects of source[key]["items"]; none unless every item is an object.
QList<QJsonObject> section(const QJsonObject& source, const QString& key)
{
    const QJsonValue holder = source.value(key);
    if (!holder.isObject())
        return {};
    const QJsonValue items = holder.toObject().value(u"items"_s);
    if (!items.isArray())
        return {};
    QList<QJsonObject> entries;
    for (const QJsonValue& item : items.toArray()) {
        if (!item.isObject())
            return {};
        entries.append(item.toObject());
    }
    return entries;
}

} // namespace

std::optional<QDateTime> orbelineDate(const QJsonValue& value, const QTimeZone& zone)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    if (text.isEmpty() || text.startsWith(u"0000"_s))
        return std::nullopt;
    const QStringView view(text);
    if (text.size() < 10)
        return std::nullopt;
    const auto day = readDay(view.left(10));
    if (!day)
        return std::nullopt;
    if (text.size() == 10) {
        const QDateTime start = day->startOfDay(zone);
        return start.isValid() ? std::optional(start) : std::nullopt;
    }
    if (text[10] != u' ' && text[10] != u'T')
        return std::nullopt;
    const auto time = readTime(view.mid(11));
    if (!time)
        return std::nullopt;
    const QDateTime instant(*day, *time, zone);
    return instant.isValid() ? std::optional(instant) : std::nullopt;
}

OrbelineHome parseHome(const QByteArray& body, const QTimeZone& zone)
{
    const std::optional<QJsonObject> document = JsonRead::object(body);
    if (!document)
        return {};
    QJsonObject source = *document;
    if (const QJsonValue data = source.value(u"data"_s); data.isObject()) {
        const QJsonValue attributes = data.toObject().value(u"attributes"_s);
        source = attributes.isObject() ? attributes.toObject() : data.toObject();
    }

    OrbelineHome home;
    for (const QJsonObject& entry : section(source, u"tasks"_s)) {
        const auto id = JsonRead::integerOrText(entry.value(u"id"_s));
        const auto title = textOf(entry.value(u"title"_s));
        if (!id || !title)
            continue;
        OrbelineTask task { *id, *title, textOf(entry.value(u"mission_title"_s)) };
        if (const auto due = orbelineDate(entry.value(u"due_date"_s), zone))
            task.due = due->toTimeZone(zone).date().startOfDay(zone);
        home.tasks.append(task);
    }
    for (const QJsonObject& entry : section(source, u"events"_s)) {
        const auto start = orbelineDate(entry.value(u"start"_s), zone);
        if (!start)
            continue;
        home.events.append(DayEvent { textOf(entry.value(u"title"_s)), *start,
            orbelineDate(entry.value(u"end"_s), zone), entry.value(u"all_day"_s).toBool(false) });
    }
    for (const QJsonObject& entry : section(source, u"tickets"_s)) {
        const auto id = JsonRead::integerOrText(entry.value(u"id"_s));
        if (!id)
            continue;
        home.tickets.append(OrbelineTicket { *id, textOf(entry.value(u"ticket_number"_s)),
            textOf(entry.value(u"subject"_s)).value_or(u"Sans objet"_s),
            textOf(entry.value(u"priority"_s)), textOf(entry.value(u"company_name"_s)) });
    }
    if (const QJsonValue tickets = source.value(u"tickets"_s); tickets.isObject()) {
        home.ticketTotal = JsonRead::integerOrText(tickets.toObject().value(u"total"_s))
                               .value_or(qint64(home.tickets.size()));
    }
    return home;
}
