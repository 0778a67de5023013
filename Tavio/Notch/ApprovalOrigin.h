#pragma once

#include "Notifications/SourcesConfig.h"
#include "Notifications/TavioNotification.h"

#include <QString>

// Where an approval request came from, for the lines that show its source: a push message can
// carry any source and sender, so an approval request (whether or not its source is the runner's
// and it has buttons) also names the ntfy server it arrived through (for an "ntfy:" id) and the
// approval it names, as "<host> · demande <id>". Empty for every other notification, and each
// absent part is left out.
QString approvalOrigin(const TavioNotification& notification, const SourcesConfig& sources);
