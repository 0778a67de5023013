#include "support/TestClock.h"

TestClock::TestClock(const QDateTime& start)
    : m_now(start.toUTC())
{
}

QDateTime TestClock::now() const
{
    QMutexLocker lock(&m_mutex);
    return m_now;
}

qint64 TestClock::elapsedMs() const
{
    QMutexLocker lock(&m_mutex);
    return m_elapsedMs;
}

void TestClock::set(const QDateTime& now)
{
    QMutexLocker lock(&m_mutex);
    m_now = now.toUTC();
}

void TestClock::advance(qint64 ms)
{
    // The continuous clock never goes back: a test asking for it is wrong.
    if (ms < 0)
        qFatal("TestClock: cannot advance by %lld ms", static_cast<long long>(ms));
    QMutexLocker lock(&m_mutex);
    m_now = m_now.addMSecs(ms);
    m_elapsedMs += ms;
}

QDateTime TestClock::defaultStart()
{
    return QDateTime(QDate(2025, 6, 2), QTime(10, 0), Qt::UTC);
}
