#pragma once

#include "Platform/Microphone.h"

// A microphone that is busy when the test says so, and counts how often it was asked.
class FakeMicrophone final : public Microphone {
public:
    bool inUse() override
    {
        ++reads;
        return busy;
    }
    bool busy = false;
    int reads = 0;
};
