// Opening and dismissing notifications: the hover delays, the glance's click and close, the
// choice of a target, the toast cards' actions and marking read.
#include "Tavio/Assistant/Assistant.h"

#include "Base/Clock.h"
#include "Launch/RecentRefs.h"
#include "Notifications/NotificationTargets.h"
#include "Platform/Workspace.h"
#include "Tools/TavioSetup.h"

using namespace Qt::StringLiterals;

namespace {

// The target of an application opener: its desktop entry, as a file address.
bool isApplication(const QUrl& url)
{
    return url.isLocalFile() && url.toLocalFile().endsWith(u".desktop"_s);
}

} // namespace

void Assistant::hover(bool inside)
{
    m_hoverTask.cancel();
    // The pointer never opens the notch over an interrupt.
    if (inside && !m_expanded && m_glance && m_glance->level == Level::interrupt)
        return;
    m_hoverTask.start(inside ? hoverInMs : hoverOutMs, [this, inside] {
        setExpanded(inside);
        if (inside)
            publish(m_canReadTitles, m_services.workspace.canReadTitles(),
                &Assistant::canReadTitlesChanged);
    });
}

void Assistant::dismissGlance(bool open)
{
    if (!m_glance)
        return;
    const TavioNotification shown = *m_glance;
    if (shown.id.startsWith(NotificationIds::fold)) {
        markRead(m_glanceMembers);
        const InboxGroup group = inboxGroupOf(shown);
        m_folder.reset(group);
        if (open) {
            setInboxFilter(group);
            m_hoverTask.cancel();
            setExpanded(true);
        }
    } else if (open) {
        this->open(shown);
    } else {
        markRead({ shown.id });
    }
    setGlance(std::nullopt);
    m_glanceTask.cancel();
    refreshMood();
}

void Assistant::open(const TavioNotification& notification)
{
    if (const std::optional<QUrl> url = target(notification)) {
        if (isApplication(*url)) {
            // Started, not awaited.
            m_services.workspace.open(QUrl(), url->toLocalFile());
        } else if (m_services.workspace.open(*url)) {
            RecentRefs::standard().record(*url, notification.title, now());
        }
    }
    markRead({ notification.id });
    // The glance's timer runs out by itself: it clears nothing once the id differs.
    if (m_glance && m_glance->id == notification.id)
        setGlance(std::nullopt);
    refreshMood();
}

std::optional<QUrl> Assistant::target(const TavioNotification& notification) const
{
    for (const NotificationTarget& candidate : ::targets(m_sourceConfig, notification)) {
        switch (candidate.kind) {
        case NotificationTarget::Kind::ref:
            if (m_services.workspace.handler(candidate.url.scheme()))
                return candidate.url;
            break;
        case NotificationTarget::Kind::web:
            return candidate.url;
        case NotificationTarget::Kind::app:
            // A name from a file or the hub is never a path.
            if (!TavioSetup::isAllowedOpener(candidate.name))
                break;
            if (const auto entry = m_services.workspace.application(candidate.name))
                return QUrl::fromLocalFile(*entry);
            break;
        }
    }
    return std::nullopt;
}

void Assistant::dismissToast(const QString& id)
{
    markRead({ id });
    ToastStack cards = m_toasts;
    cards.remove(id);
    setToasts(std::move(cards));
    if (m_glance && m_glance->id == id) {
        setGlance(std::nullopt);
        m_glanceTask.cancel();
    }
    refreshMood();
}

void Assistant::showFoldedToasts()
{
    ToastStack cards = m_toasts;
    cards.removeAll();
    setToasts(std::move(cards));
    setInboxFilter(std::nullopt);
    m_hoverTask.cancel();
    setExpanded(true);
}

void Assistant::markAllRead(std::optional<InboxGroup> group)
{
    Inbox copy = m_inbox;
    if (group)
        copy.markAllRead(*group);
    else
        copy.markAllRead();
    setInbox(std::move(copy));
    refreshMood();
}
