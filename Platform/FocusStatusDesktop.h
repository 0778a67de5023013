#pragma once

#include "Platform/FocusStatus.h"

#include <QDBusConnection>

struct _GSettings;

// Do not disturb as the desktop says it: the session's notification server holding its
// notifications back (the Inhibited property of org.freedesktop.Notifications), else GNOME's
// banners turned off (org.gnome.desktop.notifications show-banners), read only where that
// schema is installed. Neither: off.
class FocusStatusDesktop final : public FocusStatus {
public:
    // Asks the notification server on this bus (the session's).
    explicit FocusStatusDesktop(const QDBusConnection& bus = QDBusConnection::sessionBus());
    ~FocusStatusDesktop() override;
    FocusStatusDesktop(const FocusStatusDesktop&) = delete;
    FocusStatusDesktop& operator=(const FocusStatusDesktop&) = delete;

    // A notification server owns its name on the bus, or GNOME's schema is installed; waits
    // 300 ms at most for the bus.
    bool available() override;
    // Waits 300 ms at most for the notification server.
    bool isOn() override;

private:
    bool notificationsInhibited();
    bool bannersHidden();

    QDBusConnection m_bus;
    // GNOME's notification settings; none without their schema.
    _GSettings* m_gnome = nullptr;
};
