#pragma once

#include "Notifications/TavioNotification.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// Raw values of enumerations: fromString<E>(raw) gives the case, or nothing. Each header with
// such an enumeration declares this template again and specialises it.
template<typename E> std::optional<E> fromString(const QString& raw);

// The seven groups the inbox sorts notifications into, in display order.
enum class InboxGroup { zulk, orbeline, vigilo, servers, chat, odrin, other };

// The raw value, which is also the title shown: "Ruddo", "Serveurs", "Autres"…
QString toString(InboxGroup group);
// Exact, case-sensitive match of a title.
template<> std::optional<InboxGroup> fromString<InboxGroup>(const QString& title);
QList<InboxGroup> allInboxGroups();

// The group of a notification, from its source (lower-cased) and then its id.
InboxGroup inboxGroupOf(const TavioNotification& notification);
// A group named by a rule's source or a setting: any title in any case, with or without
// accents, or "zulk".
std::optional<InboxGroup> inboxGroupFromKey(const QString& key);
// The ntfy topics whose notifications count as server notices.
const QSet<QString>& serverTopics();
