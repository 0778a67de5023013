#include "Hub/BusinessCard.h"

#include "Base/Text.h"

#include <QHash>
#include <QJsonArray>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

using Field = BusinessCard::Field;

struct FieldRow {
    Field field;
    QString raw;
    QString label;
};

const QList<FieldRow>& rows()
{
    static const QList<FieldRow> table {
        { Field::title, u"title"_s, u"Fonction"_s },
        { Field::company, u"company"_s, u"Entreprise"_s },
        { Field::phone, u"phone"_s, u"Téléphone"_s },
        { Field::email, u"email"_s, u"E-mail"_s },
        { Field::website, u"website"_s, u"Site"_s },
        { Field::address, u"address"_s, u"Adresse"_s },
    };
    return table;
}

// vCard 3.0 escaping; CR LF goes before LF so a Windows break gives one "\n".
QString esc(QString text)
{
    text.replace(u"\\"_s, u"\\\\"_s);
    text.replace(u";"_s, u"\\;"_s);
    text.replace(u","_s, u"\\,"_s);
    text.replace(u"\r\n"_s, u"\\n"_s);
    text.replace(u"\n"_s, u"\\n"_s);
    return text;
}

QString hubText(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? Text::trimmed(value.toString()) : QString();
}

void fill(QString& field, const QString& value)
{
    if (field.isEmpty() && !value.isEmpty())
        field = value;
}

QString firstOf(const QString& preferred, const QString& fallback)
{
    return preferred.isEmpty() ? fallback : preferred;
}

} // namespace

size_t qHash(BusinessCard::Field field, size_t seed)
{
    return qHash(int(field), seed);
}

QString toString(BusinessCard::Field field)
{
    return rows().at(int(field)).raw;
}

template<> std::optional<BusinessCard::Field> fromString<BusinessCard::Field>(const QString& raw)
{
    for (const FieldRow& row : rows())
        if (row.raw == raw)
            return row.field;
    return std::nullopt;
}

QString label(BusinessCard::Field field)
{
    return rows().at(int(field)).label;
}

QList<BusinessCard::Field> allBusinessCardFields()
{
    QList<Field> fields;
    for (const FieldRow& row : rows())
        fields.append(row.field);
    return fields;
}

QString& BusinessCard::operator[](Field field)
{
    return const_cast<QString&>(std::as_const(*this)[field]);
}

const QString& BusinessCard::operator[](Field field) const
{
    switch (field) {
    case Field::title:
        return title;
    case Field::company:
        return company;
    case Field::phone:
        return phone;
    case Field::email:
        return email;
    case Field::website:
        return website;
    case Field::address:
        break;
    }
    return address;
}

QString BusinessCard::fullName() const
{
    QStringList names;
    if (!firstName.isEmpty())
        names.append(firstName);
    if (!lastName.isEmpty())
        names.append(lastName);
    return names.join(u' ');
}

std::optional<QString> BusinessCard::shown(Field field) const
{
    if (hidden.contains(field))
        return std::nullopt;
    const QString value = Text::trimmed((*this)[field]);
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

QString BusinessCard::vcard() const
{
    QStringList lines { u"BEGIN:VCARD"_s, u"VERSION:3.0"_s,
        u"N:"_s + esc(lastName) + u';' + esc(firstName) + u";;;"_s, u"FN:"_s + esc(fullName()) };
    if (const auto value = shown(Field::company))
        lines.append(u"ORG:"_s + esc(*value));
    if (const auto value = shown(Field::title))
        lines.append(u"TITLE:"_s + esc(*value));
    if (const auto value = shown(Field::phone))
        lines.append(u"TEL;TYPE=WORK,VOICE:"_s + esc(*value));
    if (const auto value = shown(Field::email))
        lines.append(u"EMAIL;TYPE=WORK:"_s + esc(*value));
    if (const auto value = shown(Field::website))
        lines.append(u"URL:"_s + esc(value->contains(u"://"_s) ? *value : u"https://"_s + *value));
    if (const auto value = shown(Field::address))
        lines.append(u"ADR;TYPE=WORK:;;"_s + esc(*value) + u";;;;"_s);
    lines.append(u"END:VCARD"_s);
    return lines.join(u"\r\n"_s) + u"\r\n"_s;
}

BusinessCard BusinessCard::filled(
    const QJsonObject& person, const std::optional<QJsonObject>& hubCompany) const
{
    BusinessCard card = *this;
    const QJsonObject& who = person;
    fill(card.firstName, hubText(who, u"first_name"_s));
    fill(card.lastName, hubText(who, u"last_name"_s));
    fill(card.title, firstOf(hubText(who, u"position"_s), hubText(who, u"title"_s)));
    fill(card.email, hubText(who, u"email"_s));
    fill(card.phone, firstOf(hubText(who, u"phone_mobile"_s), hubText(who, u"phone_work"_s)));
    if (hubCompany) {
        fill(card.company, hubText(*hubCompany, u"name"_s));
        fill(card.website, hubText(*hubCompany, u"website"_s));
    }
    return card;
}

Json BusinessCard::toJson() const
{
    Json hiddenNames = Json::array();
    for (const FieldRow& row : rows())
        if (hidden.contains(row.field))
            hiddenNames.append(row.raw);
    Json object = Json::object();
    object.insert(u"firstName"_s, firstName);
    object.insert(u"lastName"_s, lastName);
    object.insert(u"title"_s, title);
    object.insert(u"company"_s, company);
    object.insert(u"phone"_s, phone);
    object.insert(u"email"_s, email);
    object.insert(u"website"_s, website);
    object.insert(u"address"_s, address);
    object.insert(u"hidden"_s, hiddenNames);
    return object;
}

std::optional<BusinessCard> BusinessCard::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    BusinessCard card;
    const QList<QPair<QString, QString*>> texts {
        { u"firstName"_s, &card.firstName },
        { u"lastName"_s, &card.lastName },
        { u"title"_s, &card.title },
        { u"company"_s, &card.company },
        { u"phone"_s, &card.phone },
        { u"email"_s, &card.email },
        { u"website"_s, &card.website },
        { u"address"_s, &card.address },
    };
    for (const auto& [key, field] : texts) {
        const QJsonValue entry = object.value(key);
        if (!entry.isString())
            return std::nullopt;
        *field = entry.toString();
    }
    const QJsonValue names = object.value(u"hidden"_s);
    if (!names.isArray())
        return std::nullopt;
    for (const QJsonValue& name : names.toArray()) {
        const auto field = name.isString() ? fromString<Field>(name.toString()) : std::nullopt;
        if (!field)
            return std::nullopt;
        card.hidden.insert(*field);
    }
    return card;
}
