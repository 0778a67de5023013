#pragma once

#include "Base/Clock.h"

#include <QMutex>

// A clock that moves only when the test says so. Safe to read from other threads.
class TestClock final : public Clock {
public:
    // Starts at the given time (converted to UTC) with a continuous clock at 0 ms.
    explicit TestClock(const QDateTime& start = defaultStart());

    QDateTime now() const override;
    qint64 elapsedMs() const override;

    // Sets the wall-clock time only, as when the user changes the system clock.
    void set(const QDateTime& now);
    // Moves both the wall clock and the continuous clock forward; a negative value aborts the test.
    void advance(qint64 ms);
    void advanceSeconds(qint64 seconds) { advance(seconds * 1000); }

    // Monday 2 June 2025, 10:00:00 UTC.
    static QDateTime defaultStart();

private:
    mutable QMutex m_mutex;
    QDateTime m_now;
    qint64 m_elapsedMs = 0;
};
