#pragma once

#include "Notifications/TavioNotification.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class Defaults;

// The user's toast settings.
struct ToastSettings {
    bool on = true;
    // Life of a card that is not an interrupt.
    int seconds = 6;
    // The stack is drawn on the left.
    bool left = false;

    // The values offered for seconds.
    static QList<int> choices() { return { 4, 6, 10 }; }
    // "toast.on", "toast.seconds" and "toast.left"; a seconds value other than 4 or 10 gives 6.
    static ToastSettings from(const Defaults& defaults);

    bool operator==(const ToastSettings& other) const = default;
};

// The toast cards, front first: interrupts (no deadline), then timed cards, newest first within
// each kind. At most one card per notification id. Timers belong to the caller.
class ToastStack {
public:
    struct Card {
        TavioNotification item;
        std::optional<QDateTime> until; // absent: stays until dismissed
        QString id() const { return item.id; }
        bool operator==(const Card& other) const = default;
    };

    static constexpr int visible = 3;

    QList<Card> cards;

    // Whether a notification gets a card at all.
    static bool admits(const TavioNotification& notification, const ToastSettings& settings,
        bool focus, bool asking, bool concentrating);

    void push(const TavioNotification& notification, int seconds, const QDateTime& now);
    QList<Card> shown() const { return cards.mid(0, visible); }
    int folded() const { return std::max(0, int(cards.size()) - visible); }
    void remove(const QString& id);
    void removeAll() { cards.clear(); }
    void removeAll(const std::function<bool(const Card&)>& test);
    // Drops the cards whose notification is no longer unread.
    void keep(const QSet<QString>& unread);
    // Drops the cards whose deadline is at or before now; the next deadline, if any.
    std::optional<QDateTime> expire(const QDateTime& now);
    // A fresh deadline for every timed card, after the pointer leaves the stack.
    void resume(int seconds, const QDateTime& now);

    bool operator==(const ToastStack& other) const = default;
};
