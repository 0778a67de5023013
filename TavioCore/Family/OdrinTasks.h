#pragma once

#include "Base/Json.h"
#include <QTimeZone>

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The notes app's daily export of open tasks ("Odrin/.tasks-today.json" in the documents
// folder), read only. Each user loads it afresh.
struct OdrinTasks {
    struct Item {
        QString text;
        QString due; // the notes app's own label of the due day
        bool overdue = false;
        QString vault;
        QString note;
        QString link;
        std::optional<QString> due_at = std::nullopt;

        // due_at as a strict ISO 8601 date-time; nothing when absent or malformed.
        std::optional<QDateTime> dueAt() const;
        // The link, only when it opens the notes app ("odrin" scheme, any case).
        std::optional<QUrl> url() const;
        // The task's identity: vault, note and text joined by line feeds.
        QString key() const;

        Json toJson() const;
        // Nothing when a required key is missing or has the wrong type.
        static std::optional<Item> fromJson(const QJsonValue& value);
        bool operator==(const Item& other) const = default;
    };

    struct Done {
        QString text;
        QString at; // as the notes app writes it
        QString vault;
        QString note;
        QString link;

        Json toJson() const;
        bool operator==(const Done& other) const = default;
    };

    QString date; // day key
    qint64 open = 0;
    qint64 today = 0;
    qint64 overdue = 0;
    qint64 week = 0;
    QList<Item> tasks;
    // Absent: the notes app does not report done tasks.
    std::optional<QList<Done>> done = std::nullopt;

    static QString fileURL();
    // Nothing when the file is missing, unreadable or not a valid export.
    static std::optional<OdrinTasks> load(const QString& path);
    static std::optional<OdrinTasks> parse(const QByteArray& bytes);
    // "yyyy-MM-dd" of the date in that time zone.
    static QString day(const QDateTime& date, const QTimeZone& zone);
    bool isCurrent(const QDateTime& now, const QTimeZone& zone) const;

    Json toJson() const;
    bool operator==(const OdrinTasks& other) const = default;
};

size_t qHash(const OdrinTasks::Item& item, size_t seed = 0);
size_t qHash(const OdrinTasks::Done& done, size_t seed = 0);
