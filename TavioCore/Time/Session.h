#pragma once

#include "Base/Json.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

struct ThemeRule;
struct WorkBlock;

// One stretch of time on one front item (application, window title, document).
struct Segment {
    QString app;
    std::optional<QString> title;
    std::optional<QString> document;
    QDateTime start;
    QDateTime end;

    double duration() const { return double(start.msecsTo(end)) / 1000.0; }

    Json toJson() const;
    // Nothing when "app", "start" or "end" is missing or mistyped.
    static std::optional<Segment> fromJson(const QJsonValue& value);

    bool operator==(const Segment&) const = default;
};

// Time gathered under one label, for display.
struct Block {
    QString label;
    double seconds = 0;

    bool operator==(const Block&) const = default;
};

// One timer session, from start to stop.
struct Session {
    QDateTime start;
    std::optional<QDateTime> end;
    QList<Segment> segments;
    std::optional<QString> name;
    std::optional<QString> projectID;
    std::optional<QString> projectName;
    std::optional<bool> sentToRuddo;

    // The name is trimmed and left absent when empty; the project is kept as given.
    explicit Session(QDateTime startAt = {}, const std::optional<QString>& typedName = std::nullopt,
        std::optional<QString> project = std::nullopt,
        std::optional<QString> projectTitle = std::nullopt);

    // The name, else the project's name, else "Minuteur".
    QString label() const;
    // Closed segments only.
    double trackedSeconds() const;
    // Edits a stored session: a trimmed name (absent when empty), and the project or none.
    void set(const QString& newName, const std::optional<QPair<QString, QString>>& project);

    // Seconds per group key, at least minSeconds, largest first, ties by label.
    QList<Block> totals(
        double minSeconds, const std::function<std::optional<QString>(const Segment&)>& by) const;
    QList<Block> byCategory(double minSeconds) const;
    QList<Block> byTheme(const QList<ThemeRule>& rules, double minSeconds) const;
    QList<Block> byItem(double minSeconds) const;
    QList<Block> blocks(double minSeconds) const;
    // Neighbouring segments of one theme joined into blocks for the work hub.
    QList<WorkBlock> workBlocks(const QList<ThemeRule>& rules, double minSeconds) const;

    Json toJson() const;
    // Nothing when "start" or "segments" is missing, or anything present is mistyped.
    static std::optional<Session> fromJson(const QJsonValue& value);
};

// Drops the fraction of a second, as the files store instants.
QDateTime wholeSeconds(const QDateTime& instant);
