#pragma once

#include "Base/Failure.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

// One thing to remind of, at a time.
struct Reminder {
    QUuid id;
    QString text;
    QDateTime due;
    QDateTime created;
    bool done = false;
    std::optional<QDateTime> snoozedFrom; // the due date before the first postponement

    friend bool operator==(const Reminder&, const Reminder&) = default;
};

// Why "reminders.json" was not read or changed. description() is the French text the user
// sees; reason() is the cause alone.
class ReminderStoreFailure : public Failure {
public:
    enum class During { load, update };
    ReminderStoreFailure(During during, QString reason);

    During during() const { return m_during; }
    QString reason() const { return m_reason; }
    // Load: "reminders.json est illisible : les rappels ne seront pas modifiés."
    // Update: "reminders.json est illisible : rien n'a été modifié (<reason>)."
    QString description() const override;

private:
    During m_during;
    QString m_reason;
};

// The only reader and writer of "reminders.json": a pretty-printed array with sorted keys,
// whole-second UTC dates. A file that exists but cannot be read or decoded is never written over.
struct ReminderStore {
    QString url; // the file's path

    // Tavio/reminders.json in the support folder.
    static ReminderStore standard();
    // How long a completed reminder stays after its due time: 30 days.
    static constexpr qint64 keepDone = 2592000;

    // Empty when there is no file. Throws ReminderStoreFailure (During::load).
    QList<Reminder> load() const;
    // Reads, applies the change once, drops completed reminders due more than keepDone before
    // now, writes atomically and returns what was written. Throws ReminderStoreFailure
    // (During::update) before calling the change when the file cannot be read.
    QList<Reminder> update(
        const QDateTime& now, const std::function<void(QList<Reminder>&)>& change) const;
};
