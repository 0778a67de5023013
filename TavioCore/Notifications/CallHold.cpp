#include "Notifications/CallHold.h"

using namespace Qt::StringLiterals;

bool CallHold::sample(bool micBusy)
{
    if (micBusy == inCall) {
        m_streak = 0;
        return false;
    }
    ++m_streak;
    if (inCall) {
        if (m_streak < endSamples)
            return false;
        inCall = false;
        m_streak = 0;
        return true;
    }
    if (m_streak < startSamples)
        return false;
    inCall = true;
    m_streak = 0;
    // A call starts with nothing held, unless a meeting hold is keeping notifications already.
    if (!manualUntil) {
        held.clear();
        heldInterrupt.reset();
    }
    return true;
}

bool CallHold::manual(const QDateTime& now) const
{
    return manualUntil && *manualUntil > now;
}

void CallHold::startManual(const QDateTime& until, const QDateTime& now)
{
    if (!holding(now)) {
        held.clear();
        heldInterrupt.reset();
    }
    manualUntil = until;
}

void CallHold::hold(const QString& id, bool interrupt)
{
    if (!held.contains(id))
        held.append(id);
    if (interrupt)
        heldInterrupt = id;
}

std::optional<QString> CallHold::summary() const
{
    if (held.isEmpty())
        return std::nullopt;
    if (held.size() == 1)
        return u"1 notification t\u2019attend."_s;
    return u"%1 notifications t\u2019attendent."_s.arg(held.size());
}

void CallHold::clear()
{
    held.clear();
    heldInterrupt.reset();
}
