#pragma once

#include "Base/Json.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>

// The key that lets the hub recognise a write it has already applied.
namespace Idempotency {
// "Idempotency-Key"
QByteArray header();
// The body as sent and hashed: compact, keys sorted, "/" written "\/", integers kept whole.
// Throws MessageFailure for a number JSON cannot hold (NaN, infinities).
QByteArray body(const Json& value);
// A UUID-shaped SHA-256 of the action (or "-"), the upper-cased method, the path and the body
// bytes, with the version 5 and variant bits: the same write without an action always gets the
// same key, and a fresh action gives a fresh key.
QString key(const std::optional<QUuid>& action, const QString& method, const QString& path,
    const std::optional<QByteArray>& body);
} // namespace Idempotency
