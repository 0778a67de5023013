#pragma once

#include "Tools/TavioSetup.h"
#include "VunLinks/LinkStore.h"

#include <QCoroTask>

class Defaults;
class HubClient;
class InternalNotifications;
class Workspace;

// Brings the hub's per-person setup onto this computer: a copy in "setup.json", the offered
// quick links added once ("setup.givenLinks" remembers them), the offered openers merged into
// "sources.json". Main thread only; nothing here throws or shows anything.
namespace PersonSetup {
// Asks the hub for the setup in a task of its own and applies it to the user's quick links;
// returns at once.
void refresh(HubClient& client, Defaults& defaults, InternalNotifications& notifications);
// The same, to be awaited: a hub failure, a 404 or an unreadable reply change nothing.
QCoro::Task<> refresh(
    HubClient& client, Defaults& defaults, LinkStore links, InternalNotifications& notifications);
// Stores the setup, adds its new links and merges its openers; emits tavioSourcesChanged
// when "sources.json" changed.
void apply(const TavioSetup& setup, Defaults& defaults, const LinkStore& links,
    InternalNotifications& notifications);
// Writes the starter links when there is no quick-link file yet; the workspace tells whether
// the sandbox's application is installed.
void seedLinksIfNew(const Workspace& workspace, Defaults& defaults, const LinkStore& links);
} // namespace PersonSetup
