#pragma once

#include "Notifications/TavioNotification.h"

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>

// Shared builders of the summaries' tests. Every instant is given in an explicit zone so that
// the machine's own zone never matters.
namespace SummaryTestData {

inline QTimeZone paris()
{
    return QTimeZone("Europe/Paris");
}

// A wall-clock time in Paris.
inline QDateTime inParis(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), paris());
}

inline QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

inline TavioNotification notification(const QString& title, const QDateTime& date,
    const std::optional<QStringList>& tags, const std::optional<VunRef>& ref = std::nullopt)
{
    return TavioNotification { .id = QStringLiteral("n"),
        .source = QStringLiteral("ntfy"),
        .title = title,
        .body = QString(),
        .level = Level::dot,
        .date = date,
        .ref = ref,
        .tags = tags };
}

} // namespace SummaryTestData
