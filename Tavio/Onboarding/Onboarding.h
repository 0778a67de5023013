#pragma once

#include "Tavio/Settings/HubPairingPage.h"

#include <QString>

// The first-run window's helpers, beside the hub's pairing page.
namespace Onboarding {
// The name the window greets: the first space-separated word of the full name, else the login
// name capitalized. Only the space separates words.
QString firstName(const QString& full, const QString& shortName);
// firstName() of this account: the first field of its GECOS entry and its login name.
QString accountFirstName();
} // namespace Onboarding
