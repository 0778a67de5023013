#pragma once

#include "Family/DayList.h"
#include "Family/FamilyAnswer.h"
#include "Family/OdrinTasks.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

// The notes app's rows of today's list, in the export's order; none for an absent or stale
// export. A task more than an hour past its time of today becomes an untimed late row.
QList<DayItem> odrinDayItems(
    const std::optional<OdrinTasks>& tasks, const QDateTime& now, const QTimeZone& zone);

// "HH:mm" in that zone.
QString hourText(const QDateTime& date, const QTimeZone& zone);

// The late tasks, with buttons to the first three and "Ouvrir Odrin".
FamilyAnswer odrinLateAnswer(
    const std::optional<OdrinTasks>& tasks, const QDateTime& now, const QTimeZone& zone);

// The tasks of the day, with buttons to the first three notes and "Ouvrir Odrin".
FamilyAnswer odrinTasksAnswer(
    const std::optional<OdrinTasks>& tasks, const QDateTime& now, const QTimeZone& zone);

// The texts of the tasks done today; absent when the export does not report them, empty for
// a stale export.
std::optional<QStringList> odrinDoneTexts(
    const std::optional<OdrinTasks>& tasks, const QDateTime& now, const QTimeZone& zone);
