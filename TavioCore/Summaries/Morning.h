#pragma once

#include "Family/OdrinTasks.h"
#include "Family/OrbelineHome.h"
#include "Notifications/TavioNotification.h"
#include "VunKit/VunRef.h"

#include <QDateTime>
#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

class Defaults;

// What the night brought and what the day holds, built once each morning; held in memory only.
struct Morning {
    // One missed call, as the user is shown it.
    struct Call {
        QString who;
        VunRef ref; // of kind call

        bool operator==(const Call& other) const = default;
    };

    QDateTime day; // when the summary was built
    QList<DayEvent> agenda;
    QList<OdrinTasks::Item> odrin;
    std::optional<qint64> unread = std::nullopt; // absent: the hub was not asked or failed
    QStringList lateTickets;
    QList<Call> calls; // newest first
    qint64 runsOK = 0;
    qint64 runsFailed = 0;
    QStringList releases; // oldest first
    QStringList notes; // sources that did not answer; never make the summary non-empty
    // Absent: servers are not watched; empty: watched, no alert.
    std::optional<QList<TavioNotification>> servers = std::nullopt;

    explicit Morning(QDateTime builtAt)
        : day(std::move(builtAt))
    {
    }

    // Nothing worth telling: notes alone do not count.
    bool isEmpty() const;

    bool operator==(const Morning& other) const = default;
};

// The once-a-day morning window, 6:00 included to 12:00 excluded.
struct MorningSchedule {
    bool on = false;

    static constexpr QLatin1String onKey { "morning.on" };
    static constexpr QLatin1String lastKey { "morning.last" };
    static constexpr int from = 6;
    static constexpr int until = 12;

    // "morning.on"; absent or of another type means off.
    static MorningSchedule load(const Defaults& defaults);

    // True at most once per day of that zone, within the window; a last run on another day,
    // earlier or later, does not count.
    bool isDue(
        const QDateTime& now, const std::optional<QDateTime>& last, const QTimeZone& zone) const;

    bool operator==(const MorningSchedule& other) const = default;
};
