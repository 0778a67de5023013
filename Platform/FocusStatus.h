#pragma once

// Whether the desktop holds its notifications back now (do not disturb).
class FocusStatus {
public:
    virtual ~FocusStatus() = default;

    // Whether something on this desktop can tell the state at all.
    virtual bool available() = 0;
    // True while the session's notifications are held back; false when the desktop cannot say.
    virtual bool isOn() = 0;
};
