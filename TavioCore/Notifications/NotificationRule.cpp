#include "Notifications/NotificationRule.h"

#include "Base/Fold.h"
#include "Notifications/InboxGroup.h"

namespace {

bool inWindow(int start, int end, int hour)
{
    if (start == end)
        return false;
    if (start < end)
        return start <= hour && hour < end;
    return hour >= start || hour < end;
}

} // namespace

Level NotificationRule::levelOf(const TavioNotification& notification,
    const QList<NotificationRule>& rules, bool quiet, int hour)
{
    const InboxGroup group = inboxGroupOf(notification);

    QList<const NotificationRule*> applicable;
    for (const NotificationRule& rule : rules) {
        if (!rule.source) {
            applicable.append(&rule);
            continue;
        }
        const auto named = inboxGroupFromKey(*rule.source);
        if (named && *named == group)
            applicable.append(&rule);
    }

    const QString text = fold(notification.source + u' ' + notification.sender.value_or(QString())
        + u' ' + notification.title + u' ' + notification.body);

    const NotificationRule* groupRule = nullptr;
    for (const NotificationRule* rule : std::as_const(applicable)) {
        if (rule->match.isEmpty() && rule->source) {
            groupRule = rule;
            break;
        }
    }

    std::optional<Level> decided;
    for (const NotificationRule* rule : std::as_const(applicable)) {
        if (rule->match.isEmpty())
            continue;
        if (text.contains(fold(rule->match))) {
            // The first match decides, even when it has no level of its own.
            decided = rule->level;
            break;
        }
    }

    Level result = notification.level;
    if (decided)
        result = *decided;
    else if (groupRule && groupRule->level)
        result = *groupRule->level;

    const bool windowed = groupRule && groupRule->quietStart && groupRule->quietEnd
        && inWindow(*groupRule->quietStart, *groupRule->quietEnd, hour);
    if ((quiet || windowed) && result == Level::glance)
        result = Level::dot;
    return result;
}
