// The reminder driver: own reminders from "reminders.json", fired once per due time and changed
// through the store, and the notes app's tasks due now.
#include "Tavio/Assistant/Reminders.h"

#include "Base/Calendar.h"
#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Base/Failure.h"
#include "Base/Uuid.h"
#include "Launch/ReminderParser.h"
#include "Launch/ReminderWording.h"
#include "Platform/Workspace.h"
#include "Tavio/Assistant/AssistantVoice.h"
#include "Tavio/Assistant/Availability.h"
#include "Tavio/Assistant/Notices.h"
#include "Tavio/Assistant/Sounds.h"
#include "Tavio/Support/Publish.h"

#include <QApplication>
#include <QLocale>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString ownPrefix = u"rappel:"_s;

// The time of day as the French short time style writes it, without the date.
QString shortTime(const QDateTime& moment)
{
    return QLocale(QLocale::French, QLocale::France)
        .toString(Calendar::current().local(moment).time(), QLocale::ShortFormat);
}

// A reminder fires once per id and due time: a new due time fires again.
QString firedKey(const Reminder& reminder)
{
    // Seconds with three decimals: a due time of 1700000000250 ms ends the key with
    // "@1700000000.250". A snoozed reminder thus gets a new key and can fire again.
    return Uuid::text(reminder.id) + u'@'
        + QString::number(double(reminder.due.toMSecsSinceEpoch()) / 1000.0, 'f', 3);
}

} // namespace

Reminders::Reminders(RemindersServices services, Scheduler& scheduler, Notices& notices,
    Availability& availability, RemindersLinks links)
    : m_services(std::move(services))
    , m_notices(notices)
    , m_availability(availability)
    , m_links(std::move(links))
    , m_reminderStore(ReminderStore::standard())
    , m_reminderTimer(scheduler)
{
    m_odrinReminders = OdrinReminders::read(m_services.defaults);
    // Ends the id of each own reminder's notification, so one filed in an earlier launch for the
    // same due time does not share its id with this launch's.
    m_launchID = Uuid::text(QUuid::createUuid()).left(8);
    try {
        // Loading arms nothing: reminders, overdue ones included, wait for the first call to arm
        // or for a successful change.
        publish(this, m_reminders, m_reminderStore.load(), &Reminders::remindersChanged);
    } catch (const Failure& failure) {
        m_links.setSaveError(failure.description());
    }
}

QDateTime Reminders::now() const
{
    return m_services.clock.now();
}

// Overdue reminders are included as long as they are not done. The list is ordered by due time,
// which arm relies on, and equal times keep their stored order.
QList<Reminder> Reminders::upcoming() const
{
    QList<Reminder> upcoming;
    for (const Reminder& reminder : m_reminders)
        if (!reminder.done)
            upcoming.append(reminder);
    std::stable_sort(upcoming.begin(), upcoming.end(),
        [](const Reminder& a, const Reminder& b) { return a.due < b.due; });
    return upcoming;
}

std::optional<QUuid> Reminders::reminderID(const QString& notificationID)
{
    if (!notificationID.startsWith(ownPrefix))
        return std::nullopt;
    // Reads the 36 characters after the prefix and ignores the due seconds and launch id behind
    // them, so one reminder is recognised across due times and launches. The notes app's ids start
    // differently and give nothing.
    return Uuid::parse(notificationID.mid(ownPrefix.size(), 36));
}

void Reminders::arm()
{
    m_reminderTimer.cancel();
    // One reading of the clock serves the whole pass. With a second one, a reminder falling due in
    // between could be neither fired nor aimed at.
    const QDateTime moment = now();
    const QList<Reminder> upcoming = this->upcoming();
    for (const Reminder& reminder : upcoming) {
        if (reminder.due > moment)
            continue;
        const QString key = firedKey(reminder);
        if (m_firedReminders.contains(key))
            continue;
        // Recorded before firing, because fire sends signals and calls links: a call that led back
        // here would otherwise fire it twice.
        m_firedReminders.insert(key);
        fire(reminder);
    }
    // The list is sorted, so the first one later than the moment is the nearest. When there is
    // none the timer stays off until arm is called again.
    const auto next = std::find_if(upcoming.cbegin(), upcoming.cend(),
        [&](const Reminder& reminder) { return reminder.due > moment; });
    if (next == upcoming.cend())
        return;
    // Aimed at the due time, and looked at again within the hour: a long wait or a suspend
    // does not make it late.
    const qint64 wait = std::min(moment.msecsTo(next->due), reminderAimMs);
    // Waking early does no harm: the pass finds nothing newly due and aims again.
    m_reminderTimer.start(wait, [this] { arm(); });
}

// Does not go through Notices::receive: filed with no rules and as not quiet, a reminder comes
// through quiet hours and focus periods, with its sound and speech if enabled. Only a call or
// meeting hold keeps it back, and it is then handed over for the hold's end.
void Reminders::fire(const Reminder& reminder)
{
    // The due seconds are part of the id, so a reminder that was snoozed is filed as a new
    // notification, not as an update of the one already read.
    const TavioNotification notification { ownPrefix + Uuid::text(reminder.id) + u':'
            + QString::number(reminder.due.toSecsSinceEpoch()) + u':' + m_launchID,
        u"Rappel"_s, std::nullopt, reminder.text, shortTime(reminder.due), Level::interrupt,
        std::nullopt, reminder.due };
    Inbox copy = m_notices.inbox();
    const std::optional<TavioNotification> filed
        = copy.add(notification, {}, false, Notices::hourOf(now()));
    m_notices.setInbox(std::move(copy));
    if (!filed)
        return;
    if (m_availability.call().holding(now())) {
        m_availability.holdDuringCall(*filed);
        return;
    }
    m_notices.show(*filed, true, std::nullopt, false);
    if (!m_services.defaults.boolean(u"sound.muted"_s).value_or(false))
        m_services.sounds.play(m_services.sounds.chosen(Level::interrupt));
    if (m_services.defaults.boolean(u"voice.announce"_s).value_or(false) && m_services.voice)
        m_services.voice->say(u"Rappel : "_s + reminder.text);
    m_links.refreshMood();
}

// The list in memory is replaced only by what the store returns as written, so a refused change
// leaves both the list and the timer as they were. Callers use the result to decide whether
// notifications may be settled.
bool Reminders::changeReminders(const std::function<void(QList<Reminder>&)>& change)
{
    QList<Reminder> written;
    try {
        written = m_reminderStore.update(now(), change);
    } catch (const ReminderStoreFailure& failure) {
        m_links.setSaveError(failure.description());
        return false;
    }
    publish(this, m_reminders, std::move(written), &Reminders::remindersChanged);
    // Clears only a message about this file; an error reported about something else stays.
    if (m_links.saveError() && m_links.saveError()->startsWith(u"reminders.json"_s))
        m_links.setSaveError(std::nullopt);
    // The change may have moved the nearest due time. One already past fires here, before the
    // caller gets its result.
    arm();
    return true;
}

bool Reminders::add(const QString& text, const QDateTime& due)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    const QDateTime created = now();
    const bool saved = changeReminders([&](QList<Reminder>& reminders) {
        reminders.append(Reminder { QUuid::createUuid(), trimmed, due, created, false, {} });
    });
    if (!saved) {
        m_notices.inform(u"Rappel non enregistré"_s, u"reminders.json est illisible."_s, true);
        return false;
    }
    m_notices.inform(u"C'est noté"_s,
        trimmed + u" · "_s + reminderWhen(due, created, Calendar::current()), true);
    return true;
}

// Completing, snoozing and deleting settle the reminder's notifications once the file took the
// change: a refused one leaves the glance and the inbox as they were, with saveError saying why.

void Reminders::complete(const QUuid& id)
{
    // An id no longer in the list changes nothing, yet the save still counts, so notifications
    // left from that reminder are settled all the same.
    const bool saved = changeReminders([&](QList<Reminder>& reminders) {
        const auto found = std::find_if(reminders.begin(), reminders.end(),
            [&](const Reminder& reminder) { return reminder.id == id; });
        if (found != reminders.end())
            found->done = true;
    });
    if (saved)
        settleReminderNotifications(id);
}

// A reminder due at 9:00, snoozed to 10:00 and then to 11:00, ends with snoozedFrom at 9:00 and
// due at 11:00. One already done becomes active again.
void Reminders::snooze(const QUuid& id, const QDateTime& until)
{
    const bool saved = changeReminders([&](QList<Reminder>& reminders) {
        const auto found = std::find_if(reminders.begin(), reminders.end(),
            [&](const Reminder& reminder) { return reminder.id == id; });
        if (found == reminders.end())
            return;
        // The due date from before the first postponement stays.
        if (!found->snoozedFrom)
            found->snoozedFrom = found->due;
        found->due = until;
        found->done = false;
    });
    if (saved)
        settleReminderNotifications(id);
}

void Reminders::setDue(const QUuid& id, const QDateTime& due)
{
    // Unlike snooze, this leaves snoozedFrom untouched and settles no notification.
    changeReminders([&](QList<Reminder>& reminders) {
        const auto found = std::find_if(reminders.begin(), reminders.end(),
            [&](const Reminder& reminder) { return reminder.id == id; });
        if (found == reminders.end())
            return;
        found->due = due;
        found->done = false;
    });
}

void Reminders::remove(const QUuid& id)
{
    const bool saved = changeReminders([&](QList<Reminder>& reminders) {
        reminders.removeIf([&](const Reminder& reminder) { return reminder.id == id; });
    });
    if (saved)
        settleReminderNotifications(id);
}

void Reminders::settleReminderNotifications(const QUuid& id)
{
    // Every unread notification of that reminder, earlier launches' too.
    QStringList ids;
    // The ids are gathered first because markRead replaces the inbox this loop walks.
    for (const TavioNotification& item : m_notices.inbox().items)
        if (m_notices.inbox().unread.contains(item.id) && reminderID(item.id) == id)
            ids.append(item.id);
    if (!ids.isEmpty())
        m_notices.markRead(ids);
    if (m_notices.glance() && reminderID(m_notices.glance()->id) == id)
        m_notices.dropGlance(m_notices.glance()->id);
    m_links.refreshMood();
}

// Counts calendar days, not 24 hours: Monday 23:30 gives Tuesday 9:00, and Tuesday 0:30 gives
// Wednesday 9:00. The time is resolved in the calendar's zone before the conversion to UTC, so it
// stays 9:00 on the wall across a clock change.
QDateTime Reminders::tomorrowNine(const QDateTime& date, const Calendar& calendar)
{
    const QDate next = calendar.local(date).date().addDays(1);
    return resolveWallTime(next, QTime(9, 0), calendar.zone).toUTC();
}

void Reminders::checkOdrinReminders()
{
    const std::optional<OdrinTasks> tasks = OdrinTasks::load(OdrinTasks::fileURL());
    const QDateTime moment = now();
    const bool held = m_availability.concentrating() || m_availability.call().holding(moment);
    const QList<OdrinTasks::Item> due
        = m_odrinReminders.take(tasks, held, moment, Calendar::current().zone);
    // Saved right after take, even when nothing is due, so the stored state does not depend on the
    // steps below.
    m_odrinReminders.write(m_services.defaults);

    for (const OdrinTasks::Item& task : due) {
        const std::optional<QDateTime> at = task.dueAt();
        const TavioNotification notification { u"odrin-rappel:"_s + Uuid::make(), u"Odrin"_s,
            std::nullopt, task.text, at ? u"à "_s + shortTime(*at) : u"rappel"_s, Level::glance,
            std::nullopt, moment };
        // The notification's id is random and says nothing of the task, so this map is the only
        // way back to it. It is filled before filing, so whoever reacts to the inbox's signal
        // already finds the entry.
        m_odrinReminderItems.insert(notification.id, task);
        Inbox copy = m_notices.inbox();
        const std::optional<TavioNotification> filed
            = copy.add(notification, {}, false, Notices::hourOf(moment));
        m_notices.setInbox(std::move(copy));
        if (!filed)
            continue;
        // Each one stays until dismissed or replaced. When several are due, each takes the place
        // of the one before and the earlier ones remain in the inbox.
        m_notices.show(*filed, true, std::nullopt, false);
        if (!m_notices.isQuietHour())
            m_notices.playLevelSound(u"sound.glance"_s);
    }
    if (!due.isEmpty())
        m_links.refreshMood();
}

bool Reminders::isOdrinReminder(const TavioNotification& notification) const
{
    return m_odrinReminderItems.contains(notification.id);
}

void Reminders::openOdrinReminder(const TavioNotification& notification)
{
    const auto found = m_odrinReminderItems.constFind(notification.id);
    const std::optional<QUrl> link
        = found == m_odrinReminderItems.cend() ? std::nullopt : found->url();
    // Only an application that takes the notes app's links opens it; else the beep says no.
    if (link && m_services.workspace.handler(link->scheme().toLower()))
        m_services.workspace.open(*link);
    else
        QApplication::beep();
    // Settled even after the beep. This comes last because it removes the entry that found points
    // to.
    settleOdrinReminder(notification);
}

void Reminders::postponeOdrinReminder(const TavioNotification& notification)
{
    const auto found = m_odrinReminderItems.constFind(notification.id);
    if (found != m_odrinReminderItems.cend()) {
        m_odrinReminders.postpone(*found, now());
        m_odrinReminders.write(m_services.defaults);
    }
    // Also runs when the task is not in the map: the notification is then cleared with nothing
    // postponed.
    settleOdrinReminder(notification);
}

// The glance goes only if it shows this notification; another one on screen stays.
void Reminders::settleOdrinReminder(const TavioNotification& notification)
{
    m_odrinReminderItems.remove(notification.id);
    m_notices.markRead({ notification.id });
    m_notices.dropGlance(notification.id);
    m_links.refreshMood();
}
