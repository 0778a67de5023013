#pragma once

#include "Notifications/TavioNotification.h"

// Where a notification enters the assistant: the rules, quiet time, the inbox, then the glance,
// sounds and cards. The assistant implements it on the GUI thread.
class NotificationIntake {
public:
    virtual ~NotificationIntake() = default;

    virtual void receive(const TavioNotification& notification) = 0;
};
