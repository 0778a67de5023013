#pragma once

#include <QObject>

#include <functional>
#include <map>

class Clock;

// Delays of the GUI thread measured on a clock's continuous time: each task runs once, when its
// time has come on the clock. A single-shot timer wakes the scheduler for real clocks; tests move
// a TestClock and call runDue(), so that no test waits.
class Scheduler : public QObject {
    Q_OBJECT
public:
    using Id = quint64;

    explicit Scheduler(Clock& clock, QObject* parent = nullptr);
    ~Scheduler() override;

    Clock& clock() const { return m_clock; }
    // Runs the task once, delayMs from now (at once on the next runDue() when 0 or less).
    Id schedule(qint64 delayMs, std::function<void()> task);
    // Forgets a pending task; nothing for one that ran or was cancelled.
    void cancel(Id id);
    bool isPending(Id id) const;
    int pendingCount() const { return int(m_tasks.size()); }
    // Runs every task whose time has come, earliest first, including those that the tasks
    // themselves schedule when they are due too.
    void runDue();

private:
    struct Entry {
        qint64 dueMs;
        std::function<void()> task;
    };
    void rearm();

    Clock& m_clock;
    std::map<Id, Entry> m_tasks;
    Id m_next = 1;
    class QTimer* m_timer;
};

// One delay slot: at most one pending task, cancelled before it is armed again, as each of
// the assistant's delays is.
class Delay {
public:
    explicit Delay(Scheduler& scheduler)
        : m_scheduler(scheduler)
    {
    }
    ~Delay() { cancel(); }
    Delay(const Delay&) = delete;
    Delay& operator=(const Delay&) = delete;

    // Cancels the pending task, then arms this one.
    void start(qint64 delayMs, std::function<void()> task);
    void cancel();
    bool isPending() const { return m_id && m_scheduler.isPending(m_id); }

private:
    Scheduler& m_scheduler;
    Scheduler::Id m_id = 0;
};
