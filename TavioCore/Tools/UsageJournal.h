#pragma once

#include "Base/Calendar.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// The opt-in usage diary: counts only, per day. No typed text, no titles, no full address.
struct UsageJournal {
    struct Day {
        QMap<QString, qint64> fromTavio;
        QMap<QString, qint64> elsewhere;
        qint64 noResult = 0;
        bool operator==(const Day& other) const = default;
    };

    // By day key ("2026-02-03"), which sorts as text in date order.
    QMap<QString, Day> days;

    static QString key(const QDateTime& date, const Calendar& calendar);

    // Counting in the user's current calendar; an empty name counts nothing.
    void openedFromTavio(const QString& name, const QDateTime& at);
    void switched(const QString& name, const QDateTime& at);
    void searchFoundNothing(const QDateTime& at);

    // What a link is recorded as: a host, "dossier <name>", "app <scheme>" or "lien".
    static QString label(const QString& link);

    // Keeps the days from n calendar days before now on.
    void prune(int keepingDays, const QDateTime& now, const Calendar& calendar);
    // The totals of the ending day and the six days before it.
    Day week(const QDateTime& ending, const Calendar& calendar) const;
    // The French weekly summary, each list limited to its top entries.
    QString summary(const QDateTime& ending, const Calendar& calendar, int top) const;

    // "usage.json" beside "sources.json".
    static QString url();
    // The journal; empty when the file is missing or cannot be read.
    static UsageJournal load(const QString& path);
    // Writes the file compact and atomically; a file that does not decode is first set aside
    // under a dated name. Throws MessageFailure.
    void save(const QString& path) const;
    // Reads the journal under the file's lock, hands it to change and writes it, so that two
    // recorders never lose each other's counts. Throws MessageFailure.
    static void update(const QString& path, const std::function<void(UsageJournal&)>& change);
    QByteArray encoded() const;

    bool operator==(const UsageJournal& other) const = default;
};

// "3 févr. 2026".
QString frenchDate(const QDateTime& date, const Calendar& calendar);
// A mailto draft; each field stays one field, whatever characters it holds.
std::optional<QUrl> mailDraftURL(const QString& to, const QString& subject, const QString& body);
