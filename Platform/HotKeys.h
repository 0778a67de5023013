#pragma once

#include <QtGlobal>

#include <functional>

// System-wide hot keys. A key is named by the stored form of the shortcuts: its key code and the
// modifier bits of Shortcut (cmd, shift, option, control); the backend translates them for the
// display server. The callbacks run on the GUI thread, from the backend's event handling.
class HotKeys {
public:
    using Callback = std::function<void()>;

    // Registration statuses: 0, or why the key was refused.
    static constexpr int registered = 0;
    // Another program holds the combination (the X server's BadAccess), or another id does.
    static constexpr int taken = 10;
    // No display to grab keys on: a Wayland session, or no X server.
    static constexpr int unavailable = -1;
    // The key code names no key that this keyboard has.
    static constexpr int noSuchKey = -2;

    virtual ~HotKeys() = default;

    // Grabs the combination under the id, in place of what the id held before. pressed runs
    // once when the key goes down (a held key does not repeat it), released once when it comes
    // up; either may be empty. Gives 0, or a non-zero status when the key was refused, and then
    // nothing is held under the id.
    virtual int registerKey(
        quint32 id, quint32 keyCode, quint32 modifiers, Callback pressed, Callback released)
        = 0;
    // Lets go of the id's key; nothing when the id holds none.
    virtual void unregisterKey(quint32 id) = 0;
};
