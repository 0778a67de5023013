#pragma once

#include "Notifications/NotificationTargets.h"
#include "Notifications/TavioNotification.h"

#include <QString>

#include <functional>

// What the toast cards do when the user acts on them. Built without arguments, every action
// does nothing and every notification counts as openable.
struct ToastActions {
    std::function<void(const TavioNotification&)> open = [](const TavioNotification&) {};
    std::function<void(const NotificationAction&, const TavioNotification&)> perform
        = [](const NotificationAction&, const TavioNotification&) {};
    std::function<void(const QString& id)> dismiss = [](const QString&) {};
    // The pointer entered (true) or left (false) the whole stack.
    std::function<void(bool inside)> hover = [](bool) {};
    std::function<void()> showFolded = [] {};
    std::function<bool(const TavioNotification&)> canOpen
        = [](const TavioNotification&) { return true; };
};
