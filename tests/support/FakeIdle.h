#pragma once

#include "Platform/Idle.h"

// Idle time set by the test; counts how often it was read.
class FakeIdle final : public Idle {
public:
    std::optional<double> secondsSinceLastInput() override
    {
        ++m_reads;
        return m_seconds;
    }
    void set(std::optional<double> seconds) { m_seconds = seconds; }
    int reads() const { return m_reads; }

private:
    std::optional<double> m_seconds = 0.0;
    int m_reads = 0;
};
