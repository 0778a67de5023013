#pragma once

#include "Platform/OwnerAuth.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

// The owner's check, answered by the test: at once with the chosen outcome (from the event
// loop, as the real one), or held until answer() while holding. Counts the prompts.
class FakeOwnerAuth final : public OwnerAuth {
public:
    void authenticate(const QString& reason, std::function<void(Outcome)> done) override
    {
        m_reasons.append(reason);
        if (m_holding) {
            m_pending.append(std::move(done));
            return;
        }
        QTimer::singleShot(
            0, &m_context, [done = std::move(done), outcome = m_outcome] { done(outcome); });
    }

    void setOutcome(Outcome outcome) { m_outcome = outcome; }
    // While holding, prompts stay open until answer().
    void setHolding(bool holding) { m_holding = holding; }
    // Answers the oldest open prompt; false when none is open.
    bool answer(Outcome outcome)
    {
        if (m_pending.isEmpty())
            return false;
        m_pending.takeFirst()(outcome);
        return true;
    }

    int prompts() const { return int(m_reasons.size()); }
    int open() const { return int(m_pending.size()); }
    const QStringList& reasons() const { return m_reasons; }

private:
    QObject m_context;
    Outcome m_outcome = Outcome::success;
    bool m_holding = false;
    QList<std::function<void(Outcome)>> m_pending;
    QStringList m_reasons;
};
