#pragma once

#include <optional>

// How long the user has left the computer alone.
class Idle {
public:
    virtual ~Idle() = default;
    // Seconds since the last keyboard or pointer input of the session; nothing when the
    // session cannot tell.
    virtual std::optional<double> secondsSinceLastInput() = 0;
};
