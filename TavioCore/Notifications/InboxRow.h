#pragma once

#include "Notifications/InboxGroup.h"
#include "Notifications/TavioNotification.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// The French names of a burst of like notifications.
namespace Burst {
// Seconds within which like notifications are gathered.
inline constexpr double window = 120;
// Event name → (singular, plural).
const QHash<QString, QPair<QString, QString>>& phrases();
// "3 tâches terminées" for a known event, else "4 messages Orbeline".
QString label(const std::optional<QString>& event, int count, InboxGroup group);
} // namespace Burst

// One display row of a notification list: consecutive like notifications.
struct InboxRow {
    QList<TavioNotification> items; // never empty

    QString id() const { return items.first().id; }
    // The burst label of a row of two or more.
    std::optional<QString> label() const;

    // Rows of a list (newest first): a notification joins the last row when neither is an
    // interrupt, both share group and event, and it is at most 120 s older than the row's first.
    static QList<InboxRow> rows(const QList<TavioNotification>& notifications);

    bool operator==(const InboxRow& other) const = default;
};
