#pragma once

#include "Family/OdrinTasks.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QLatin1String>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class Defaults;

// Which of the notes app's tasks had their due-time reminder today, and which are postponed.
// The caller reads it from the defaults, calls an operation and writes it back.
struct OdrinReminders {
    // User-defaults key of the stored JSON.
    static constexpr QLatin1String key { "odrin.reminders" };
    // Seconds: reminded from 10 min before the due time to 1 h after; a postponement lasts 15 min.
    static constexpr qint64 lead = 600;
    static constexpr qint64 snooze = 900;
    static constexpr qint64 late = 3600;

    QString date; // day key; empty when fresh
    QSet<QString> shown; // task keys reminded or postponed that day
    QHash<QString, QDateTime> snoozed; // task key → when the reminder comes back

    // The tasks to remind now, in the export's order; starts over on a new day first.
    QList<OdrinTasks::Item> take(const std::optional<OdrinTasks>& tasks, bool concentrating,
        const QDateTime& now, const QTimeZone& zone);
    void postpone(const OdrinTasks::Item& task, const QDateTime& now);

    // {"date", "shown", "snoozed"}; instants as seconds since 2001-01-01 UTC.
    QByteArray toJson() const;
    // Nothing when a key is missing or has the wrong type.
    static std::optional<OdrinReminders> fromJson(const QByteArray& bytes);
    // The state stored under key as JSON text; a fresh one when it is missing or damaged.
    static OdrinReminders read(const Defaults& defaults);
    void write(Defaults& defaults) const;

    bool operator==(const OdrinReminders& other) const = default;
};
