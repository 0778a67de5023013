#include "Base/Scheduler.h"

#include "Base/Clock.h"

#include <QTimer>

#include <limits>

Scheduler::Scheduler(Clock& clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &Scheduler::runDue);
}

Scheduler::~Scheduler() = default;

Scheduler::Id Scheduler::schedule(qint64 delayMs, std::function<void()> task)
{
    const Id id = m_next++;
    m_tasks.emplace(
        id, Entry { m_clock.elapsedMs() + std::max<qint64>(delayMs, 0), std::move(task) });
    rearm();
    return id;
}

void Scheduler::cancel(Id id)
{
    m_tasks.erase(id);
    rearm();
}

bool Scheduler::isPending(Id id) const
{
    return m_tasks.count(id) > 0;
}

void Scheduler::runDue()
{
    for (;;) {
        const qint64 now = m_clock.elapsedMs();
        auto earliest = m_tasks.end();
        for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it)
            if (it->second.dueMs <= now
                && (earliest == m_tasks.end() || it->second.dueMs < earliest->second.dueMs))
                earliest = it;
        if (earliest == m_tasks.end())
            break;
        // Taken out first: the task may schedule, cancel or destroy what it likes.
        std::function<void()> task = std::move(earliest->second.task);
        m_tasks.erase(earliest);
        task();
    }
    rearm();
}

void Scheduler::rearm()
{
    if (m_tasks.empty()) {
        m_timer->stop();
        return;
    }
    qint64 due = std::numeric_limits<qint64>::max();
    for (const auto& [id, entry] : m_tasks)
        due = std::min(due, entry.dueMs);
    const qint64 wait
        = std::clamp<qint64>(due - m_clock.elapsedMs(), 0, std::numeric_limits<int>::max());
    m_timer->start(int(wait));
}

void Delay::start(qint64 delayMs, std::function<void()> task)
{
    cancel();
    m_id = m_scheduler.schedule(delayMs, std::move(task));
}

void Delay::cancel()
{
    if (m_id)
        m_scheduler.cancel(m_id);
    m_id = 0;
}
