#pragma once

#include "Notifications/InboxGroup.h"
#include "Notifications/NotificationRule.h"
#include "Notifications/TavioNotification.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class Clock;

// Every notification filed, newest first, with the ids still unread. A plain value: its owner
// calls it on the main thread and saves it after changes.
class Inbox {
public:
    static constexpr int limit = 500;
    // The longest body filed, in characters (an ellipsis ends a cut one): the views show a line
    // or two of it, and the whole text stays with its source, which the click target opens.
    static constexpr int maxBody = 1000;
    // The window of unreadItems, in seconds (7 days).
    static constexpr qint64 days = 604800;

    // Filed notifications, newest first.
    QList<TavioNotification> items;
    // Ids of unread notifications.
    QSet<QString> unread;

    // Tavio/inbox.json in the support folder.
    static QString url();

    // Never fails: a missing file gives an empty inbox. A file that cannot be read or decoded
    // also gives an empty inbox, and is set aside ("inbox.json.illisible-<date>") by the next
    // save, so that its messages are not lost.
    static Inbox load(const QString& path);
    // Writes the file compact and atomically (0600 in a 0700 folder). Throws MessageFailure.
    void save(const QString& path) const;

    // Files a notification with the level the rules give it (read on the whole body), its body
    // cut to maxBody; nothing for a repeat (same id and no new revision, or an id already filed
    // in this run and since dropped by the cap).
    std::optional<TavioNotification> add(const TavioNotification& notification,
        const QList<NotificationRule>& rules, bool quiet, int hour);

    // The items at or after since, of the group, unread when asked, holding every word of the
    // search (folded) in their source, sender, title and body.
    QList<TavioNotification> list(std::optional<InboxGroup> group, bool unreadOnly,
        const QString& search, const QDateTime& since) const;

    // Unread items of the last 7 days, in list order.
    QList<TavioNotification> unreadItems(const Clock& clock) const;
    int unreadCount(const Clock& clock) const;
    int unreadCount(InboxGroup group, const Clock& clock) const;

    void markRead(const QString& id);
    void markRead(const QStringList& ids);
    void markAllRead();
    void markAllRead(InboxGroup group);

    QByteArray encoded() const;
    // The newest `limit` items of the file are kept; the ids of the others are not remembered.
    static std::optional<Inbox> decode(const QByteArray& bytes, QString* reason = nullptr);

private:
    QSet<QString> m_seen;
};
