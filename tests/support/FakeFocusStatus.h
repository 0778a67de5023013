#pragma once

#include "Platform/FocusStatus.h"

// A do-not-disturb state set by the test.
class FakeFocusStatus final : public FocusStatus {
public:
    bool isOn() override { return m_on; }
    void set(bool on) { m_on = on; }

private:
    bool m_on = false;
};
