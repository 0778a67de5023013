#pragma once

#include "Sources/Reachability.h"

// A network state that the test sets; every set is one update, as a path monitor sends them.
class FakeReachability final : public Reachability {
    Q_OBJECT
public:
    explicit FakeReachability(bool online = true)
        : m_online(online)
    {
    }

    bool isOnline() const override { return m_online; }
    void setOnline(bool online)
    {
        m_online = online;
        Q_EMIT updated(online);
    }

private:
    bool m_online;
};
