#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// A missed call that the hub keeps.
struct MissedCall {
    qint64 id = 0;
    QString phone; // empty when the hub gives none
    QDateTime date;
    bool voicemail = false;
    std::optional<QString> note;

    // The "missed" and "voicemail" calls of a hub list reply less than `days` days old (dates
    // read in Europe/Paris), newest first; nothing when the bytes are not a hub list.
    static std::optional<QList<MissedCall>> parse(
        const QByteArray& data, qint64 days, const QDateTime& now);

    bool operator==(const MissedCall&) const = default;
};
