#include "Codes/CodesGate.h"

bool CodesGate::isOpen(const QDateTime& at) const
{
    if (!m_openedAt)
        return false;
    if (!m_window)
        return true;
    // A clock set back before the opening closes the gate rather than stretching it.
    const qint64 elapsedMs = m_openedAt->msecsTo(at);
    return elapsedMs >= 0 && double(elapsedMs) / 1000.0 < *m_window;
}

void CodesGate::authenticated(bool success, const QDateTime& at)
{
    if (success)
        m_openedAt = at;
}
