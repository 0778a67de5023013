#pragma once

#include <QObject>

#include <functional>

class FocusStatus;

// The desktop's do-not-disturb state, as the assistant and onboarding ask for it. Nothing to
// grant on this desktop: Tavio may read the state wherever a desktop service tells it, and is
// refused it where none does.
namespace FocusMode {
// Whether the desktop holds its notifications back now; false when it cannot say.
bool isOn(FocusStatus& status);
// Whether Tavio may read the state: a notification server or GNOME's settings tell it.
bool authorized(FocusStatus& status);
// Whether the state cannot be read: no desktop service tells it.
bool refused(FocusStatus& status);
// Asks for the authorisation, which needs no one's answer: done runs at once, unless context
// is gone.
void request(QObject* context, const std::function<void()>& done);
} // namespace FocusMode
