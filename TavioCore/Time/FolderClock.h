#pragma once

#include "Base/Json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// A stretch of time in one working folder of the terminal.
struct FolderTime {
    QString folder; // never empty
    QDateTime start; // the sample that opened the stretch
    double seconds = 0;

    bool operator==(const FolderTime&) const = default;
};

// Gathers terminal time per folder from samples taken every so often. A stretch opens at the
// first of two successive samples in one folder, no more than maxGap seconds apart.
class FolderClock {
public:
    struct Sample {
        QString folder;
        QDateTime at;

        bool operator==(const Sample&) const = default;
    };

    explicit FolderClock(double maxGap);

    // Stretches not yet delivered, oldest first.
    const QList<FolderTime>& pending() const { return m_pending; }
    // The previous sample that had a folder.
    const std::optional<Sample>& last() const { return m_last; }
    // The last pending stretch is still being extended.
    bool running() const { return m_running; }
    double maxGap() const { return m_maxGap; }

    // One sample; no folder ends the running stretch and forgets the previous sample.
    void sample(const std::optional<QString>& folder, const QDateTime& at);
    // Hands over every pending stretch, the running one included, and stops extending it.
    QList<FolderTime> take();
    // Gives back undelivered stretches ahead of those gathered since the take.
    void putBack(const QList<FolderTime>& stretches);

private:
    QList<FolderTime> m_pending;
    std::optional<Sample> m_last;
    bool m_running = false;
    double m_maxGap;
};

// The agent runner's time-log record of one terminal stretch.
Json timingBody(const FolderTime& stretch);
