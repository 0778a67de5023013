#pragma once

#include "Notifications/TavioNotification.h"

#include <QList>
#include <QString>

#include <optional>

// One level rule of "sources.json". A rule with an empty match and a source is a group rule:
// the fallback level and quiet window of one inbox group. Any other rule is a keyword rule.
struct NotificationRule {
    QString match;
    std::optional<Level> level = std::nullopt;
    // A group key as inboxGroupFromKey() reads it; absent: every group.
    std::optional<QString> source = std::nullopt;
    // The group's quiet window in whole hours (a group rule only); it may wrap midnight.
    std::optional<int> quietStart = std::nullopt;
    std::optional<int> quietEnd = std::nullopt;

    bool isSourceSetting() const { return match.isEmpty() && source.has_value(); }

    // The level a notification is filed with: the first keyword rule of its group whose words
    // occur in it (folded), else the group rule's level, else its own; a glance drops to a dot
    // when quiet is set or the hour lies in the group's quiet window.
    static Level levelOf(const TavioNotification& notification,
        const QList<NotificationRule>& rules, bool quiet, int hour);

    bool operator==(const NotificationRule& other) const = default;
};
