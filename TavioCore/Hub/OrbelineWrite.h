#pragma once

#include "Base/Json.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

// A ready-made write to the hub with its idempotency key. Nothing here sends it.
struct OrbelineWrite {
    QString method;
    QString path; // relative to the hub's API root, as HubPaths names it
    QByteArray body; // as Idempotency::body writes it
    QString key; // the "Idempotency-Key" value

    // Throws MessageFailure when the value holds a number JSON cannot carry.
    OrbelineWrite(const QString& method, const QString& path, const Json& object,
        const std::optional<QUuid>& action);

    // A company note; a blank title gives the content's first line.
    static OrbelineWrite note(
        qint64 company, const QString& title, const QString& content, const QUuid& action);
    static OrbelineWrite ticket(
        qint64 company, const QString& subject, const QString& description, const QUuid& action);
    // Minutes of work on a mission ending at `end`, the title as its window.
    static OrbelineWrite time(qint64 mission, qint64 minutes, const QString& title,
        const QDateTime& end, const QUuid& action);
    // A JPEG captured for a mission, sent as a data URL.
    static OrbelineWrite photo(qint64 mission, const QByteArray& jpeg, const QUuid& action);

    bool operator==(const OrbelineWrite&) const = default;
};
