#pragma once

#include "VunKit/AutoInstall.h"

#include <optional>

// The kit wired to this program: the session's idle time and its windows.
namespace VunKitApp {
// The process-wide idle installer, which the application makes with makeAutoInstaller on the
// idle reader of its owner of the backends.
AutoInstaller& autoInstaller();
// Makes the idle installer on the session's idle time, guarded by noSheetOpen() until the
// application replaces the guard; once, before the first autoInstaller(). Never destroyed.
AutoInstaller& makeAutoInstaller(AutoInstaller::IdleTime idleSeconds);
// False while a modal window or a window-modal dialog is open.
bool noSheetOpen();
// The settings' sentence for the running version, when the idle installer put it in place.
std::optional<QString> autoInstallNote();
} // namespace VunKitApp
