#pragma once

#include "Base/Json.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

struct ThemeRule;

// Time booked on the work hub: neighbouring segments of one theme joined together.
struct WorkBlock {
    QString clientID; // "tavio-<session start in seconds>-<position>"
    QDateTime start;
    QDateTime end;
    double seconds = 0; // gaps between joined segments not counted
    std::optional<QString> theme;
    QString app;
    std::optional<QString> window;
    std::optional<qint64> missionID;
    std::optional<qint64> stepID;

    Json toJson() const;
    static std::optional<WorkBlock> fromJson(const QJsonValue& value);

    bool operator==(const WorkBlock&) const = default;
};

// A hub mission, or a step of one, that time can be booked on.
struct WorkTarget {
    qint64 missionID = 0;
    std::optional<qint64> stepID;
    QString title;
    std::optional<QString> subtitle; // a step's mission, a mission's company

    Json toJson() const;
    static std::optional<WorkTarget> fromJson(const QJsonValue& value);

    bool operator==(const WorkTarget&) const = default;
};
size_t qHash(const WorkTarget& target, size_t seed = 0);

// The first step, else mission, whose title and subtitle hold the block's theme or one of its
// rule's keywords (words of three characters or more); nothing for a block without a theme.
std::optional<WorkTarget> suggestTarget(
    const WorkBlock& block, const QList<WorkTarget>& targets, const QList<ThemeRule>& rules);

// The body of the hub's time endpoint: the blocks with a mission, dates in the given zone.
Json timePayload(
    const QList<WorkBlock>& blocks, const QTimeZone& zone = QTimeZone::systemTimeZone());

// The bookable steps then missions of the hub's work home reply; nothing when unreadable.
QList<WorkTarget> parseWorkHome(const QByteArray& reply);

// An ISO 8601 date-time in the zone, whole seconds, with its offset ("Z" for none).
QString offsetDateTime(const QDateTime& instant, const QTimeZone& zone);
