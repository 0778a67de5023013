#include "Notifications/GlanceFolder.h"

#include "Notifications/InboxRow.h"

using namespace Qt::StringLiterals;

GlanceFolder::Folded GlanceFolder::fold(const TavioNotification& notification, const QDateTime& now)
{
    if (notification.level != Level::glance)
        return { notification, { notification.id } };

    const InboxGroup group = inboxGroupOf(notification);
    const QDateTime oldest = now.addMSecs(-qint64(Burst::window * 1000));
    recent.removeIf(
        [&](const Entry& entry) { return entry.at < oldest || entry.id == notification.id; });
    recent.append({ group, notification.id, notification.event(), now });

    QList<const Entry*> members;
    for (const Entry& entry : std::as_const(recent)) {
        if (entry.group == group)
            members.append(&entry);
    }
    if (members.size() < 2)
        return { notification, { notification.id } };

    // An absent event reads as the empty text when comparing.
    const QString firstEvent = members.first()->event.value_or(QString());
    bool same = true;
    QStringList ids;
    for (const Entry* entry : std::as_const(members)) {
        same = same && entry->event.value_or(QString()) == firstEvent;
        ids.append(entry->id);
    }
    const std::optional<QString> burstEvent = same ? members.first()->event : std::nullopt;

    TavioNotification glance {
        .id = NotificationIds::fold + toString(group),
        .source = notification.source,
        .title = Burst::label(burstEvent, int(members.size()), group),
        .body = u"Dernier : "_s + notification.title,
        .level = Level::glance,
        .date = now,
    };
    return { glance, ids };
}

void GlanceFolder::reset(InboxGroup group)
{
    recent.removeIf([group](const Entry& entry) { return entry.group == group; });
}
