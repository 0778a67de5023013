#pragma once

#include "Base/Scheduler.h"
#include "Notifications/GlanceFolder.h"
#include "Notifications/Inbox.h"
#include "Notifications/InboxGroup.h"
#include "Notifications/NotificationRule.h"
#include "Notifications/SourcesConfig.h"
#include "Notifications/ToastStack.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class AssistantVoice;
class Clock;
class Defaults;
class FocusStatus;
class InternalNotifications;
class Sounds;
class Workspace;

// What the notices stand on. The voice may be absent: nothing is then spoken.
struct NoticesServices {
    Workspace& workspace;
    FocusStatus& focus;
    Sounds& sounds;
    Defaults& defaults;
    Clock& clock;
    // Where the sources' file is said to have changed.
    InternalNotifications& notifications;
    AssistantVoice* voice = nullptr;
};

// What the notices ask of the assistant's other parts.
struct NoticesLinks {
    // A work session runs: unless the user says otherwise, it quiets notifications.
    std::function<bool()> timing;
    // A focus period runs.
    std::function<bool()> concentrating;
    // A call or a meeting hold runs: a notification filed meanwhile is handed to hold, not shown.
    std::function<bool()> holding;
    std::function<void(const TavioNotification&)> hold;
    // An agent's ask waits in the notch.
    std::function<bool()> asksWaiting;
    // The face is worked out again.
    std::function<void()> refreshMood;
    // The notch opens, a pending open or close from the pointer dropped.
    std::function<void()> openNotch;
};

// The notifications' intake and presentation: quiet time, the rules and the inbox, the glance,
// the sounds and the spoken announcement, the toast cards, and the opening and dismissing of
// what they show.
class Notices final : public QObject {
    Q_OBJECT
public:
    // The delays, in milliseconds.
    static constexpr qint64 glanceMs = 6000;
    static constexpr qint64 saveMs = 1000;
    static constexpr qint64 toastMinimumMs = 50;
    // The work hub's page that sample notifications open.
    static inline const QUrl sampleURL = QUrl(QStringLiteral("https://hub.vun.fr/"));

    Notices(NoticesServices services, Scheduler& scheduler, NoticesLinks links);

    const Inbox& inbox() const { return m_inbox; }
    // Stores the inbox, schedules its save and drops the cards no longer unread.
    void setInbox(Inbox inbox);
    const ToastStack& toasts() const { return m_toasts; }
    void setToasts(ToastStack toasts);
    bool toastHovering() const { return m_toastHovering; }
    // The toast cards' view: the pointer is over the cards, which then do not expire.
    void setToastHovering(bool hovering);
    // The toast cards' view cancels the pending expiry while the pointer is over the cards.
    void cancelToastExpiry() { m_toastTask.cancel(); }
    const std::optional<TavioNotification>& glance() const { return m_glance; }
    void setGlance(std::optional<TavioNotification> glance);
    // The glance shown stays until something else clears it.
    void cancelGlanceExpiry() { m_glanceTask.cancel(); }
    // Clears the glance when it is the one of that id.
    void dropGlance(const QString& id);
    const QStringList& glanceMembers() const { return m_glanceMembers; }
    const std::optional<InboxGroup>& inboxFilter() const { return m_inboxFilter; }
    void setInboxFilter(const std::optional<InboxGroup>& group);
    const QList<NotificationRule>& rules() const { return m_rules; }
    const SourcesConfig& sourceConfig() const { return m_sourceConfig; }

    // Intake and presentation.
    void receive(const TavioNotification& notification);
    // Files an informational notification; evenWhenQuiet shows it at once, past quiet hours.
    void inform(const QString& title, const QString& body, bool evenWhenQuiet);
    // A short glance, kept out of the inbox.
    void flash(const QString& title, const QString& body);
    void sendTest(Level level);
    void show(const TavioNotification& notification, bool sticky,
        const std::optional<QStringList>& members, bool replacing);
    bool quiet() const;
    bool isQuietHour() const;
    // The hour of the day (0 to 23) of a moment, in the user's calendar.
    static int hourOf(const QDateTime& moment);
    void armToasts();
    void playLevelSound(const QString& key);

    // Opening and dismissing.
    void dismissGlance(bool open);
    void open(const TavioNotification& notification);
    std::optional<QUrl> target(const TavioNotification& notification) const;
    void dismissToast(const QString& id);
    void showFoldedToasts();
    void markAllRead(std::optional<InboxGroup> group);
    // Marks the ids read on a copy of the inbox, assigned back.
    void markRead(const QStringList& ids);
    // Writes the inbox now, the pending save dropped (the application quits).
    void saveNow();

Q_SIGNALS:
    void inboxChanged();
    void toastsChanged();
    void glanceChanged();
    void inboxFilterChanged();

private:
    void scheduleSave();
    void reloadSources();
    QDateTime now() const;

    NoticesServices m_services;
    NoticesLinks m_links;

    Inbox m_inbox;
    ToastStack m_toasts;
    Delay m_toastTask;
    bool m_toastHovering = false;
    std::optional<TavioNotification> m_glance;
    std::optional<InboxGroup> m_inboxFilter;
    QStringList m_glanceMembers;
    GlanceFolder m_folder;
    QList<NotificationRule> m_rules;
    SourcesConfig m_sourceConfig;
    Delay m_glanceTask;
    Delay m_saveTask;
};
