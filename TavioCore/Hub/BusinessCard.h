#pragma once

#include "Base/Json.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

template<typename E> std::optional<E> fromString(const QString& raw);

// A business card: a name, six optional fields and the fields hidden when it is shared.
struct BusinessCard {
    enum class Field { title, company, phone, email, website, address };

    QString firstName;
    QString lastName;
    QString title;
    QString company;
    QString phone;
    QString email;
    QString website;
    QString address;
    QSet<Field> hidden;

    QString& operator[](Field field);
    const QString& operator[](Field field) const;

    // The non-empty names joined with a space.
    QString fullName() const;
    // The field trimmed; nothing when it is blank or hidden.
    std::optional<QString> shown(Field field) const;
    // vCard 3.0 text, CRLF line ends, without hidden or blank fields.
    QString vcard() const;
    // A copy whose empty fields are filled from a hub person and, when given, its company.
    BusinessCard filled(const QJsonObject& person, const std::optional<QJsonObject>& company) const;

    // All nine keys; "hidden" as the fields' raw values.
    Json toJson() const;
    // Nothing when a key is missing, a value has another type or "hidden" names an unknown field.
    static std::optional<BusinessCard> fromJson(const QJsonValue& value);

    bool operator==(const BusinessCard&) const = default;
};

size_t qHash(BusinessCard::Field field, size_t seed = 0);

// The raw value, the case's name: "title", "company"…
QString toString(BusinessCard::Field field);
template<> std::optional<BusinessCard::Field> fromString<BusinessCard::Field>(const QString& raw);
// The French label: "Fonction", "Entreprise"…
QString label(BusinessCard::Field field);
QList<BusinessCard::Field> allBusinessCardFields();
