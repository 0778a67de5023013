#pragma once

#include "Family/OrbelineHome.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The end-of-day summary: hours per project today and this week, and the day's facts.
struct DayEnd {
    // Time spent on one project.
    struct ProjectTime {
        QString name;
        double seconds = 0;

        bool operator==(const ProjectTime& other) const = default;
    };

    QDateTime day;
    QList<ProjectTime> projects; // today, longest first
    QList<ProjectTime> week; // the calendar week, longest first
    qint64 runsOK = 0;
    qint64 runsFailed = 0;
    QStringList releases;
    QStringList ticketsClosed;
    QStringList odrinDone;
    QList<DayEvent> tomorrow;
    QStringList notes; // sources that could not be read; the card shows them, the note does not

    explicit DayEnd(QDateTime builtFor)
        : day(std::move(builtFor))
    {
    }

    double totalSeconds() const;
    double weekSeconds() const;

    bool operator==(const DayEnd& other) const = default;
};
