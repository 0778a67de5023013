#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// Lenient readers of hub replies, shared by every hub record. They never fail: unreadable
// input gives nothing. A missing value is an undefined QJsonValue (what QJsonObject::value
// gives for an absent key).

// One record of a JSON:API single-item reply ({"data": {...}}), or of a bare object: its
// "attributes" with the record's "id" laid over them, or the object itself without attributes.
std::optional<QJsonObject> apiItem(const QByteArray& data);

// The rows of a JSON:API list reply; the same as apiRows.
std::optional<QList<QJsonObject>> apiList(const QByteArray& data);

// An integer, a number with its fraction cut toward zero, or a text that is wholly an optional
// sign and decimal digits. Nothing for numbers that are not finite or do not fit in 64 bits,
// and for every other value. (Named for the hub's "int" reader, a C++ keyword.)
std::optional<qint64> integer(const QJsonValue& value);

// A text trimmed of white space and line breaks; nothing when empty or not a text.
std::optional<QString> text(const QJsonValue& value);

// The first person whose "first_name" and "last_name" hold the same words as the name, in any
// order, case and accents aside.
std::optional<QJsonObject> personNamed(const QString& name, const QList<QJsonObject>& persons);
