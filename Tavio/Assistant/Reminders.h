#pragma once

#include "Base/Calendar.h"
#include "Base/Scheduler.h"
#include "Family/OdrinReminders.h"
#include "Family/OdrinTasks.h"
#include "Launch/Reminder.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class AssistantVoice;
class Availability;
class Clock;
class Defaults;
class Notices;
class Sounds;
class Workspace;
struct TavioNotification;

// What the reminders stand on. The voice may be absent: nothing is then spoken.
struct RemindersServices {
    Workspace& workspace;
    Sounds& sounds;
    Defaults& defaults;
    Clock& clock;
    AssistantVoice* voice = nullptr;
};

// What the reminders ask of the assistant: the face, and the line that says a file could not be
// written.
struct RemindersLinks {
    std::function<void()> refreshMood;
    std::function<const std::optional<QString>&()> saveError;
    std::function<void(const std::optional<QString>&)> setSaveError;
};

// The reminder driver: own reminders from "reminders.json", fired once per due time and changed
// through the store, and the notes app's tasks due now. Each change to an own reminder goes
// through the file, then settles the reminder's notifications, only when the file took it.
class Reminders final : public QObject {
    Q_OBJECT
public:
    // The longest the reminder timer waits before it looks at the clock again.
    static constexpr qint64 reminderAimMs = 3600000;

    Reminders(RemindersServices services, Scheduler& scheduler, Notices& notices,
        Availability& availability, RemindersLinks links);

    const QList<Reminder>& all() const { return m_reminders; }
    // The ones not done, soonest first.
    QList<Reminder> upcoming() const;
    // This run's own id, part of the ids of the notifications it fires.
    const QString& launchID() const { return m_launchID; }
    // The reminder behind a "rappel:" notification id; nothing for any other.
    static std::optional<QUuid> reminderID(const QString& notificationID);
    // 09:00 on the day after the date, in the calendar's zone.
    static QDateTime tomorrowNine(
        const QDateTime& date, const Calendar& calendar = Calendar::current());

    bool add(const QString& text, const QDateTime& due);
    void complete(const QUuid& id);
    void snooze(const QUuid& id, const QDateTime& until);
    void setDue(const QUuid& id, const QDateTime& due);
    void remove(const QUuid& id);
    // Fires the reminders that came due, once each in this run, and aims at the next one.
    void arm();

    const OdrinReminders& odrinReminders() const { return m_odrinReminders; }
    // The notes app's tasks due now, shown as sticky glances.
    void checkOdrinReminders();
    bool isOdrinReminder(const TavioNotification& notification) const;
    void openOdrinReminder(const TavioNotification& notification);
    void postponeOdrinReminder(const TavioNotification& notification);

Q_SIGNALS:
    void remindersChanged();

private:
    void fire(const Reminder& reminder);
    bool changeReminders(const std::function<void(QList<Reminder>&)>& change);
    void settleReminderNotifications(const QUuid& id);
    void settleOdrinReminder(const TavioNotification& notification);
    QDateTime now() const;

    RemindersServices m_services;
    Notices& m_notices;
    Availability& m_availability;
    RemindersLinks m_links;

    QList<Reminder> m_reminders;
    ReminderStore m_reminderStore;
    // Aimed at the next due reminder, an hour at most ahead: a timer stops in a suspend.
    Delay m_reminderTimer;
    QSet<QString> m_firedReminders;
    QString m_launchID;
    OdrinReminders m_odrinReminders;
    QHash<QString, OdrinTasks::Item> m_odrinReminderItems;
};
