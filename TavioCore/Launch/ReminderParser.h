#pragma once

#include "Base/Calendar.h"

#include <QDateTime>
#include <QString>

#include <optional>

// What a reminder phrase asks for.
struct ParsedReminder {
    QString text; // the phrase without its wake, date and time words, as written
    QDateTime due;
};

// Reads a short French phrase such as « rappelle-moi demain à 9h d'appeler la banque » in the
// calendar's time zone. Nothing when no time was found, the text is empty or the date does not
// exist. Pure: now and the calendar are the caller's.
std::optional<ParsedReminder> parseReminder(
    const QString& phrase, const QDateTime& now, const Calendar& calendar);

// The instant a wall-clock time has on a day in a zone: a time skipped by a clock change gives
// the first instant after the gap, a time that occurs twice its first occurrence.
QDateTime resolveWallTime(QDate day, QTime time, const QTimeZone& zone);
