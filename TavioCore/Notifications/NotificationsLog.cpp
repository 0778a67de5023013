#include "Notifications/NotificationsLog.h"

Q_LOGGING_CATEGORY(lcNotifications, "fr.vun.tavio.notifications")
