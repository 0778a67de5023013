#pragma once

#include <QByteArray>
#include <QJsonObject>

#include <optional>

// Reading the work hub's replies, which never fail: what cannot be read is left out.
namespace HubJson {
// The reply's top object, unwrapped from a JSON:API envelope ("data", then its "attributes");
// nothing when the bytes are not a JSON object.
std::optional<QJsonObject> unwrapped(const QByteArray& reply);
} // namespace HubJson
