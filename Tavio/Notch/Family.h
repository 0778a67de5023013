#pragma once

#include "Family/FamilyAnswer.h"

#include <QDateTime>

#include <functional>

class Workspace;

// Opening the target of an answer button in its family application.
namespace Family {

// False, after the beep, when the button's application is not installed. Without a target the
// application is brought up alone; a target opened is recorded among the recent references.
bool open(Workspace& workspace, const FamilyButton& button, const std::function<void()>& beep,
    const QDateTime& now);

} // namespace Family
