#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>

#include <optional>

// Reading the work hub's replies, which never fail: what cannot be read is left out.
namespace HubJson {
// The reply's top object, unwrapped from a JSON:API envelope ("data", then its "attributes");
// nothing when the bytes are not a JSON object.
std::optional<QJsonObject> unwrapped(const QByteArray& reply);
// A JSON number holding an integer, or a text of a base-10 integer ("42", "+42", "-3"), within
// the signed 64-bit range.
std::optional<qint64> integer(const QJsonValue& value);
} // namespace HubJson
