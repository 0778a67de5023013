#include "Notifications/InboxGroup.h"

#include "Base/Fold.h"

QString toString(InboxGroup group)
{
    switch (group) {
    case InboxGroup::zulk:
        return QStringLiteral("Ruddo");
    case InboxGroup::orbeline:
        return QStringLiteral("Orbeline");
    case InboxGroup::vigilo:
        return QStringLiteral("Vigilo");
    case InboxGroup::servers:
        return QStringLiteral("Serveurs");
    case InboxGroup::chat:
        return QStringLiteral("Google Chat");
    case InboxGroup::odrin:
        return QStringLiteral("Odrin");
    case InboxGroup::other:
        break;
    }
    return QStringLiteral("Autres");
}

QList<InboxGroup> allInboxGroups()
{
    return { InboxGroup::zulk, InboxGroup::orbeline, InboxGroup::vigilo, InboxGroup::servers,
        InboxGroup::chat, InboxGroup::odrin, InboxGroup::other };
}

template<> std::optional<InboxGroup> fromString<InboxGroup>(const QString& title)
{
    for (InboxGroup group : allInboxGroups())
        if (toString(group) == title)
            return group;
    return std::nullopt;
}

const QSet<QString>& serverTopics()
{
    static const QSet<QString> topics { QStringLiteral("ops"), QStringLiteral("servers"),
        QStringLiteral("serveurs"), QStringLiteral("monitor"), QStringLiteral("observe"),
        QStringLiteral("mail") };
    return topics;
}

InboxGroup inboxGroupOf(const TavioNotification& notification)
{
    const QString source = notification.source.toLower();
    if (source == u"zulk" || source == u"ruddo")
        return InboxGroup::zulk;
    if (source == u"hub" || source == u"orbeline")
        return InboxGroup::orbeline;
    if (source == u"vigilo")
        return InboxGroup::vigilo;
    if (source == u"google chat")
        return InboxGroup::chat;
    if (source == u"odrin")
        return InboxGroup::odrin;
    if (serverTopics().contains(source) || source.startsWith(u"courrix")
        || source.startsWith(u"ops-"))
        return InboxGroup::servers;
    if (notification.id.startsWith(NotificationIds::ntfy))
        return InboxGroup::orbeline;
    return InboxGroup::other;
}

std::optional<InboxGroup> inboxGroupFromKey(const QString& key)
{
    const QString folded = fold(key);
    if (folded == u"zulk")
        return InboxGroup::zulk;
    for (InboxGroup group : allInboxGroups())
        if (fold(toString(group)) == folded)
            return group;
    return std::nullopt;
}
