#pragma once

#include "Summaries/DayEnd.h"
#include "Summaries/SummaryQueries.h"
#include "Time/Session.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

// One entry of the agent runner's timing log.
struct RuddoTiming {
    std::optional<QString> projectID; // never empty
    std::optional<QString> folder; // the project folder's path
    QString kind; // "human" for a person's time; empty when the reply has none
    qint64 ms = 0;
    QDateTime startedAt;

    bool operator==(const RuddoTiming& other) const = default;
};

// The timings reply ({"timings": [...]}); entries without a readable "started_at" are dropped,
// and any other shape gives an empty list.
QList<RuddoTiming> parseTimings(const QByteArray& reply);

// Time per project name in [start, end): the runner's human timings and this computer's timer
// sessions, each counted whole by its start. With timings present (even none), sessions already
// sent to the runner are skipped, as their time came back in the timings. Totals under a minute
// are dropped; longest first, then by name.
QList<DayEnd::ProjectTime> projectHours(const std::optional<QList<RuddoTiming>>& timings,
    const QHash<QString, QString>& names, const QList<Session>& local, const QDateTime& start,
    const QDateTime& end);

// The runner's time on the day containing `day` in that zone, without local sessions.
QList<DayEnd::ProjectTime> dayHours(const QList<RuddoTiming>& timings,
    const QHash<QString, QString>& names, const QDateTime& day, const QTimeZone& zone);

// Runs started on the day containing `day` in that zone.
RunCounts runCounts(const QByteArray& reply, const QDateTime& day, const QTimeZone& zone);

// The start of that day as the runner's "since" value: UTC, whole seconds, "Z".
QString ruddoSince(const QDateTime& day, const QTimeZone& zone);
