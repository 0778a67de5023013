#pragma once

#include "Family/FamilyAnswer.h"

#include <QDateTime>

#include <QCoroTask>

#include <functional>
#include <optional>

class HubClient;
class Workspace;

// Opening the target of an answer button in its family application.
namespace Family {

// False, after the beep, when the button's application is not installed. Without a target the
// application is brought up alone; a target opened is recorded among the recent references.
bool open(Workspace& workspace, const FamilyButton& button, const std::function<void()>& beep,
    const QDateTime& now);

// What waits for the user's answer at the hub: the conversations, then the open tickets, then
// the bugs, asked one after the other. A failed read leaves out its own count only; nothing
// when the hub is not connected or nothing waits. Never throws.
QCoro::Task<std::optional<FamilyAnswer>> waiting(HubClient& hub);

} // namespace Family
