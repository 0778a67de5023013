#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

// An event of the day, from the hub or from the system calendar.
struct DayEvent {
    std::optional<QString> title;
    QDateTime start;
    std::optional<QDateTime> end = std::nullopt;
    bool allDay = false; // covers whole days

    bool operator==(const DayEvent& other) const = default;
};

// An open hub task.
struct OrbelineTask {
    qint64 id = 0;
    QString title; // never empty
    std::optional<QString> missionTitle = std::nullopt;
    std::optional<QDateTime> due = std::nullopt; // midnight starting the due day

    bool operator==(const OrbelineTask& other) const = default;
};

// A support ticket.
struct OrbelineTicket {
    qint64 id = 0;
    std::optional<QString> number; // display number
    QString subject; // "Sans objet" when the hub gives none
    std::optional<QString> priority = std::nullopt; // as the hub writes it: "urgent", "high"…
    std::optional<QString> company = std::nullopt;

    bool operator==(const OrbelineTicket& other) const = default;
};

// The hub's digest of the user's day.
struct OrbelineHome {
    QList<OrbelineTask> tasks;
    QList<DayEvent> events;
    QList<OrbelineTicket> tickets;
    // Absent: no ticket section (no access, or an unreadable reply); else the open tickets,
    // which may be more than those listed.
    std::optional<qint64> ticketTotal = std::nullopt;

    bool operator==(const OrbelineHome& other) const = default;
};

// A hub date text ("yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss" or "yyyy-MM-dd") in that zone;
// nothing for another value, an empty text or the all-zero date.
std::optional<QDateTime> orbelineDate(const QJsonValue& value, const QTimeZone& zone);

// The hub's home reply (bare or JSON:API). Never fails: entries it cannot read are skipped and
// an unreadable reply gives the empty digest.
OrbelineHome parseHome(const QByteArray& body, const QTimeZone& zone);
