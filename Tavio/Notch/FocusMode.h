#pragma once

#include <QObject>

#include <functional>

class FocusStatus;

// The desktop's do-not-disturb state, as the assistant and onboarding ask for it. The desktop
// needs no authorisation to tell it.
namespace FocusMode {
// Whether the desktop holds its notifications back now; false when it cannot say.
bool isOn(FocusStatus& status);
// Whether the user refused to let Tavio read the state: never on Linux.
bool refused();
// Asks for the authorisation, granted at once: done runs on the next turn of the event loop,
// unless context is destroyed before.
void request(QObject* context, std::function<void()> done);
} // namespace FocusMode
