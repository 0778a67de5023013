#pragma once

#include "Notifications/TavioNotification.h"

#include <QString>

#include <functional>

// A push or poll source of notifications (ntfy, Google Chat). Sources are owned objects, never
// copied.
class NotificationSource {
public:
    using EmitFn = std::function<void(const TavioNotification&)>;

    NotificationSource() = default;
    NotificationSource(const NotificationSource&) = delete;
    NotificationSource& operator=(const NotificationSource&) = delete;
    virtual ~NotificationSource() = default;

    // The display name.
    virtual QString name() const = 0;
    // Keeps emitFn and calls it on the main thread once per new notification.
    virtual void start(EmitFn emitFn) = 0;
    // Stops and drops the callback.
    virtual void stop() = 0;
};
