#pragma once

// The desktop's wish for fewer animations: views then fade instead of moving.
class ReduceMotion {
public:
    virtual ~ReduceMotion() = default;

    // True when the user turned the desktop's animations off; false when the desktop cannot say.
    virtual bool isOn() = 0;
};
