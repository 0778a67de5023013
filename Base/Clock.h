#pragma once

#include <QDateTime>
#include <QElapsedTimer>

// Where code that depends on the time gets it, so tests can replace it.
class Clock {
public:
    virtual ~Clock() = default;
    // The wall-clock time, in UTC.
    virtual QDateTime now() const = 0;
    // A continuous clock in milliseconds, for delays and measures; never goes back.
    virtual qint64 elapsedMs() const = 0;
};

// The system's clock; the continuous one counts from its creation.
class SystemClock final : public Clock {
public:
    SystemClock();
    QDateTime now() const override;
    qint64 elapsedMs() const override;

private:
    QElapsedTimer m_timer;
};
