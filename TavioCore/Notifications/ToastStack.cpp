#include "Notifications/ToastStack.h"

#include "Base/Defaults.h"

using namespace Qt::StringLiterals;

ToastSettings ToastSettings::from(const Defaults& defaults)
{
    ToastSettings settings;
    const qint64 seconds = defaults.integer(u"toast.seconds"_s).value_or(0);
    settings.seconds = seconds == 4 || seconds == 10 ? int(seconds) : 6;
    settings.on = defaults.boolean(u"toast.on"_s).value_or(true);
    settings.left = defaults.boolean(u"toast.left"_s).value_or(false);
    return settings;
}

bool ToastStack::admits(const TavioNotification& notification, const ToastSettings& settings,
    bool focus, bool asking, bool concentrating)
{
    if (!settings.on || focus || asking)
        return false;
    if (notification.level < (concentrating ? Level::interrupt : Level::glance))
        return false;
    // The application's own notices, approvals and folded glances are shown elsewhere.
    const QString& id = notification.id;
    return !id.startsWith(NotificationIds::tavio) && !id.startsWith(NotificationIds::mcp)
        && !id.startsWith(NotificationIds::fold);
}

void ToastStack::push(const TavioNotification& notification, int seconds, const QDateTime& now)
{
    remove(notification.id);
    const bool interrupt = notification.level == Level::interrupt;
    Card card { notification, interrupt ? std::nullopt : std::optional(now.addSecs(seconds)) };
    if (interrupt) {
        cards.prepend(card);
        return;
    }
    qsizetype at = 0;
    while (at < cards.size() && cards.at(at).item.level == Level::interrupt)
        ++at;
    cards.insert(at, card);
}

void ToastStack::remove(const QString& id)
{
    cards.removeIf([&](const Card& card) { return card.item.id == id; });
}

void ToastStack::removeAll(const std::function<bool(const Card&)>& test)
{
    cards.removeIf(test);
}

void ToastStack::keep(const QSet<QString>& unread)
{
    cards.removeIf([&](const Card& card) { return !unread.contains(card.item.id); });
}

std::optional<QDateTime> ToastStack::expire(const QDateTime& now)
{
    cards.removeIf([&](const Card& card) { return card.until && *card.until <= now; });
    std::optional<QDateTime> next;
    for (const Card& card : std::as_const(cards)) {
        if (card.until && (!next || *card.until < *next))
            next = card.until;
    }
    return next;
}

void ToastStack::resume(int seconds, const QDateTime& now)
{
    for (Card& card : cards) {
        if (card.until)
            card.until = now.addSecs(seconds);
    }
}
