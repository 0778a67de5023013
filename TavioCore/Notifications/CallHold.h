#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// Whether the user is in a call (debounced microphone samples) or in a meeting hold, and which
// notifications arrived meanwhile. Time comes from the caller.
class CallHold {
public:
    // Consecutive busy samples to enter a call, idle ones to leave it.
    static constexpr int startSamples = 2;
    static constexpr int endSamples = 3;

    bool inCall = false;
    // End of the meeting hold; the far future means until stopped.
    std::optional<QDateTime> manualUntil;
    // Ids held back, in arrival order, each once.
    QStringList held;
    // The last interrupt held back.
    std::optional<QString> heldInterrupt;

    // One microphone sample; true when the in-call state changed.
    bool sample(bool micBusy);
    bool manual(const QDateTime& now) const;
    bool holding(const QDateTime& now) const { return inCall || manual(now); }
    // Starts or replaces the meeting hold; a hold that starts from nothing drops what was held.
    void startManual(const QDateTime& until, const QDateTime& now);
    void stopManual() { manualUntil.reset(); }
    void hold(const QString& id, bool interrupt);
    // "1 notification t’attend." or "<n> notifications t’attendent."; nothing when none is held.
    std::optional<QString> summary() const;
    void clear();

    bool operator==(const CallHold& other) const = default;

private:
    int m_streak = 0;
};
