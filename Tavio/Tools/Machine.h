#pragma once

#include <QString>

class Defaults;
class Workspace;

// Facts about this computer that decide what the assistant offers.
namespace Machine {
// The user's home folder ($HOME), read at each call so a changed environment takes effect.
QString home();
// Whether an application with that desktop id (the family's bundle id) is installed.
bool installed(const QString& bundleID, const Workspace& workspace);
// The agent runner's key file, or a ".claude" or ".codex" item in the home folder.
bool hasAgents();
// Whether one of the script folders exists.
bool hasScripts(const Defaults& defaults);
} // namespace Machine
