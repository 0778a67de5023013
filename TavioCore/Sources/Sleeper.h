#pragma once

#include <QObject>

#include <functional>

// Where a retry loop waits, so tests can run its pauses without waiting.
class Sleeper {
public:
    virtual ~Sleeper() = default;
    // Calls wake after ms milliseconds on context's thread, unless context is gone by then.
    virtual void sleep(qint64 ms, QObject* context, std::function<void()> wake) = 0;
};

// Waits with a timer of the event loop.
class TimerSleeper final : public Sleeper {
public:
    void sleep(qint64 ms, QObject* context, std::function<void()> wake) override;
};
