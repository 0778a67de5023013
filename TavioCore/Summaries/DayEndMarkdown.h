#pragma once

#include "Summaries/DayEnd.h"

#include <QString>
#include <QTimeZone>

#include <optional>

// The summary as a Markdown block for the daily note; times of day in that zone. Ends with
// exactly one line break. The day and the notes are not printed.
QString dayEndMarkdown(const DayEnd& summary, const QTimeZone& zone);

// The note's text (or the fresh note when there is none) with the block added at its end, after
// an empty line. An earlier block is kept: a second addition gives a second block.
QString appendingToNote(
    const std::optional<QString>& note, const QString& fresh, const QString& block);

// The notes app's daily note, named after the day.
namespace OdrinDailyNote {
// "2025-03-04.md", the day in that zone.
QString fileName(const QDateTime& date, const QTimeZone& zone);
// The note a day starts with: the template (the built-in one when none is given) with
// "{{date}}" as "2025-03-04" and "{{title}}" as "Mardi 4 mars 2025".
QString fresh(
    const QDateTime& date, const std::optional<QString>& templateText, const QTimeZone& zone);
// Used when the user has no template of their own.
QString builtInTemplate();
} // namespace OdrinDailyNote
