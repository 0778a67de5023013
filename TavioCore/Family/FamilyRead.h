#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// Tolerant readers of hub and runner replies shared by the family answers.
namespace FamilyRead {

// number(value) truncated toward zero; 0 when it does not fit 64 bits.
qint64 wholeNumber(const QJsonValue& value);

// The elements of an array whose elements are all objects; nothing for anything else.
std::optional<QList<QJsonObject>> objects(const QJsonValue& value);

// A text that is not blank after trimming, used untrimmed; nothing otherwise.
std::optional<QString> filledText(const QJsonValue& value);

} // namespace FamilyRead
