#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

// The longest wait between two turns of the GUI thread's loop while it lives, as a timer
// ticking every intervalMs sees it. A blocked loop shows as one long gap.
class LoopWatch {
public:
    explicit LoopWatch(int intervalMs)
    {
        m_timer.setInterval(intervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            const qint64 now = m_clock.elapsed();
            m_worst = std::max(m_worst, now - m_last);
            m_last = now;
            ++m_ticks;
        });
        m_clock.start();
        m_timer.start();
    }
    LoopWatch(const LoopWatch&) = delete;
    LoopWatch& operator=(const LoopWatch&) = delete;

    // Stops watching; the wait since the last tick counts as a gap too.
    void stop()
    {
        m_timer.stop();
        m_worst = std::max(m_worst, m_clock.elapsed() - m_last);
    }

    qint64 worst() const { return m_worst; }
    int ticks() const { return m_ticks; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_worst = 0;
    int m_ticks = 0;
};
