#include "Hub/ClientCard.h"

#include "Family/FamilyAnswer.h"
#include "Family/HubTools.h"
#include "Hub/HubRecords.h"

#include <QHash>
#include <QJsonArray>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

// The array's objects; none at all when one element is not an object.
QList<QJsonObject> objects(const std::optional<QJsonObject>& holder, const QString& key)
{
    if (!holder)
        return {};
    const QJsonValue value = holder->value(key);
    if (!value.isArray())
        return {};
    QList<QJsonObject> result;
    for (const QJsonValue& entry : value.toArray()) {
        if (!entry.isObject())
            return {};
        result.append(entry.toObject());
    }
    return result;
}

std::optional<ClientContact> contact(const QJsonObject& person)
{
    const auto id = integer(person.value(u"id"_s));
    if (!id)
        return std::nullopt;
    QStringList names;
    if (const auto first = text(person.value(u"first_name"_s)))
        names.append(*first);
    if (const auto last = text(person.value(u"last_name"_s)))
        names.append(*last);
    auto phone = text(person.value(u"phone_mobile"_s));
    if (!phone)
        phone = text(person.value(u"phone_work"_s));
    return ClientContact { *id, names.isEmpty() ? u"Contact"_s : names.join(u' '),
        text(person.value(u"position"_s)), text(person.value(u"email"_s)), phone };
}

// A status as the hub wrote it: a text as is, a number in decimal.
QString statusText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        if (const auto whole = integer(value); whole && double(*whole) == value.toDouble())
            return QString::number(*whole);
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    return QString();
}

std::optional<ClientProject> project(const QJsonObject& mission)
{
    const auto id = integer(mission.value(u"id"_s));
    const auto title = text(mission.value(u"title"_s));
    if (!id || !title)
        return std::nullopt;
    const QString status = statusText(mission.value(u"status"_s)).toLower();
    if (finishedStatuses().contains(status))
        return std::nullopt;
    return ClientProject { *id, *title, status };
}

std::optional<ClientQuote> quote(const QJsonObject& row, qint64 company)
{
    if (integer(row.value(u"company_id"_s)) != company)
        return std::nullopt;
    const QString type = text(row.value(u"doc_type"_s)).value_or(QString());
    if (type != u"quote"_s && type != u"proposal"_s)
        return std::nullopt;
    const auto id = text(row.value(u"id"_s));
    if (!id)
        return std::nullopt;
    std::optional<QString> total;
    if (row.contains(u"total_ht"_s))
        total = euros(number(row.value(u"total_ht"_s))) + u" HT"_s;
    return ClientQuote { *id, text(row.value(u"document_number"_s)).value_or(*id),
        ClientCard::quoteStatus(text(row.value(u"status"_s)).value_or(QString())), total };
}

} // namespace

size_t qHash(const ClientProject& project, size_t seed)
{
    return qHashMulti(seed, project.id, project.title, project.status);
}

std::optional<QString> ClientCard::phone() const
{
    for (const ClientContact& contact : contacts)
        if (contact.phone)
            return contact.phone;
    return std::nullopt;
}

std::optional<ClientCard> ClientCard::parse(const QJsonObject& company,
    const std::optional<QJsonObject>& persons, const std::optional<QJsonObject>& missions,
    const std::optional<QByteArray>& documents)
{
    const QJsonValue found = company.value(u"found"_s);
    if (found.isBool() && !found.toBool())
        return std::nullopt;
    const QJsonValue inner = company.value(u"company"_s);
    if (!inner.isObject())
        return std::nullopt;
    const QJsonObject source = inner.toObject();
    const auto id = integer(source.value(u"id"_s));
    const auto name = text(source.value(u"name"_s));
    if (!id || !name)
        return std::nullopt;

    ClientCard card;
    card.id = *id;
    card.name = *name;
    card.industry = text(source.value(u"industry"_s));
    card.website = text(source.value(u"website"_s));
    card.email = text(source.value(u"contact_email"_s));
    for (const QJsonObject& person : objects(persons, u"persons"_s))
        if (auto entry = contact(person))
            card.contacts.append(*entry);
    for (const QJsonObject& mission : objects(missions, u"missions"_s))
        if (auto entry = project(mission))
            card.projects.append(*entry);
    if (documents)
        if (const auto rows = apiList(*documents))
            for (const QJsonObject& row : *rows)
                if (auto entry = quote(row, card.id))
                    card.quotes.append(*entry);
    return card;
}

QString ClientCard::quoteStatus(const QString& status)
{
    static const QHash<QString, QString> labels {
        { u"draft"_s, u"Brouillon"_s },
        { u"sent"_s, u"Envoyé"_s },
        { u"viewed"_s, u"Vu"_s },
        { u"signed"_s, u"Signé"_s },
        { u"accepted"_s, u"Accepté"_s },
        { u"declined"_s, u"Refusé"_s },
        { u"rejected"_s, u"Refusé"_s },
        { u"expired"_s, u"Expiré"_s },
        { u"cancelled"_s, u"Annulé"_s },
    };
    return labels.value(status, status);
}
