#pragma once

#include "Platform/ReduceMotion.h"

// The animations switch, set by the test.
class FakeReduceMotion final : public ReduceMotion {
public:
    bool isOn() override { return m_on; }
    void set(bool on) { m_on = on; }

private:
    bool m_on = false;
};
