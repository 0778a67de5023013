#pragma once

#include "Notifications/InboxGroup.h"
#include "Notifications/TavioNotification.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Folds glances of one inbox group that arrive within 120 s of each other into one glance,
// which replaces the one shown (its id depends only on the group). Kept in memory only.
class GlanceFolder {
public:
    struct Entry {
        InboxGroup group;
        QString id;
        std::optional<QString> event;
        QDateTime at; // when the folder saw it
        bool operator==(const Entry& other) const = default;
    };

    struct Folded {
        TavioNotification glance;
        QStringList members; // ids, oldest first; the incoming one last
    };

    // Glances seen in the last 120 s, oldest first.
    QList<Entry> recent;

    // A notification that is not a glance comes back alone and changes nothing.
    Folded fold(const TavioNotification& notification, const QDateTime& now);
    // Forgets the group's glances, after its folded glance was dismissed.
    void reset(InboxGroup group);
};
