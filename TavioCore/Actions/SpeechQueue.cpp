#include "Actions/SpeechQueue.h"

void SpeechQueue::add(const QString& text)
{
    m_pending.append(text);
}

std::optional<QString> SpeechQueue::next()
{
    if (m_pending.isEmpty())
        return std::nullopt;
    return m_pending.takeFirst();
}

void SpeechQueue::didSchedule()
{
    ++m_scheduled;
}

void SpeechQueue::didPlay(int generation)
{
    if (generation == m_generation && m_scheduled > 0)
        --m_scheduled;
}

void SpeechQueue::clear()
{
    m_pending.clear();
    m_scheduled = 0;
    ++m_generation;
}
