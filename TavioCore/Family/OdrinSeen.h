#pragma once

#include "Family/OdrinTasks.h"

#include <QByteArray>
#include <QDateTime>
#include <QLatin1String>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

class Defaults;

// The notes app's tasks seen open today, so that the end of the day can tell which ones left
// the export. The caller reads it from the defaults, calls an operation and writes it back.
struct OdrinSeen {
    // User-defaults key of the stored JSON.
    static constexpr QLatin1String key { "odrin.seenToday" };

    QString date; // day key of the export; empty when fresh
    QList<OdrinTasks::Item> tasks; // in the order first seen

    // Appends today's tasks not yet seen; starts over when today's export has another date.
    // An export of another day changes nothing.
    void update(const OdrinTasks& exported, const QDateTime& now, const QTimeZone& zone);
    // The tasks seen that day that the export (of the same day) no longer lists.
    QList<OdrinTasks::Item> gone(const OdrinTasks& exported) const;

    // {"date", "tasks"}, the tasks in the export's form.
    QByteArray toJson() const;
    static std::optional<OdrinSeen> fromJson(const QByteArray& bytes);
    // The state stored under key as JSON text; a fresh one when it is missing or damaged.
    static OdrinSeen read(const Defaults& defaults);
    // Writes only when the value differs from the stored one.
    void write(Defaults& defaults) const;

    bool operator==(const OdrinSeen& other) const = default;
};

// Whether the note holds a ticked checkbox line ("- [x] …", "*", "+", any case of x) whose text
// contains the task's text; case-sensitive, canonically equivalent accents are equal.
bool isTicked(const QString& taskText, const QString& note);
