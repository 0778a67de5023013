#pragma once

#include "Platform/FocusStatus.h"

// A do-not-disturb state set by the test, on a desktop that can tell it unless told otherwise.
class FakeFocusStatus final : public FocusStatus {
public:
    bool available() override { return m_available; }
    bool isOn() override { return m_on; }
    void set(bool on) { m_on = on; }
    void setAvailable(bool available) { m_available = available; }

private:
    bool m_on = false;
    bool m_available = true;
};
