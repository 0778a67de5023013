#pragma once

#include "Notifications/SourcesConfig.h"
#include "Notifications/TavioNotification.h"

#include <QString>

// Where an approval request came from, for the lines that show its source: a push message can
// carry any source and sender, so a notification with approve or reject buttons also names the
// ntfy server it arrived through (for an "ntfy:" id) and the approval it answers, as
// "<host> · demande <id>". Empty for every other notification, and each absent part is left out.
QString approvalOrigin(const TavioNotification& notification, const SourcesConfig& sources);
