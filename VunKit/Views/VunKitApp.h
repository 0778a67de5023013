#pragma once

#include "VunKit/AutoInstall.h"

#include <memory>
#include <optional>

class Defaults;

// The kit wired to this program: the session's idle time and its windows.
namespace VunKitApp {
// The idle installer on the user's defaults and the session's idle time, guarded by
// noSheetOpen() until the application replaces the guard; the application keeps the one it makes.
std::unique_ptr<AutoInstaller> makeAutoInstaller(
    Defaults& defaults, AutoInstaller::IdleTime idleSeconds);
// False while a modal window or a window-modal dialog is open.
bool noSheetOpen();
// The settings' sentence for the running version, when the idle installer put it in place.
std::optional<QString> autoInstallNote(const Defaults& defaults);
} // namespace VunKitApp
