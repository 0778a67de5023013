#pragma once

#include "Family/OdrinTasks.h"
#include "Family/OrbelineHome.h"
#include "Launch/Reminder.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <QUrl>

#include <optional>

template<typename E> std::optional<E> fromString(const QString& raw);

// One row of today's merged list.
struct DayItem {
    enum class Kind { task, event, reminder, odrin };

    QString id; // unique within one list
    Kind kind = Kind::task;
    std::optional<QDateTime> time = std::nullopt; // absent: an untimed row
    QString title = {};
    std::optional<QString> detail = std::nullopt;
    bool late = false;
    std::optional<QUrl> link = std::nullopt;

    bool operator==(const DayItem& other) const = default;
};

QString toString(DayItem::Kind kind);
template<> std::optional<DayItem::Kind> fromString<DayItem::Kind>(const QString& raw);

// Today's rows: the notes app's tasks, the hub tasks due by today, the events still running
// today and the reminders not done and due by today; untimed rows first (late ones first),
// then by time, ties in that gathering order. Each id appears once.
QList<DayItem> dayItems(const QList<OrbelineTask>& tasks, const QList<DayEvent>& events,
    const QList<Reminder>& reminders, const std::optional<OdrinTasks>& odrin, const QDateTime& now,
    const QTimeZone& zone);

// The day as French text, one line a row.
QString daySummary(const QList<DayItem>& items, const QTimeZone& zone);

// The open tickets as French text: the total, then one line per listed ticket.
QString ticketsSummary(const OrbelineHome& home);
