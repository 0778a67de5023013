#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The speech engine's texts waiting for synthesis and its buffers still playing. A generation
// counter tells the player's late reports about cleared speech from current ones.
class SpeechQueue {
public:
    SpeechQueue() = default;

    void add(const QString& text);
    // The oldest waiting text, removed.
    std::optional<QString> next();
    // One more buffer handed to the player.
    void didSchedule();
    // A buffer finished; counts only for the generation that is still current.
    void didPlay(int generation);
    // Drops what waits and what plays; reports of earlier buffers are ignored from now on.
    void clear();

    int generation() const { return m_generation; }
    int scheduled() const { return m_scheduled; }
    bool isEmpty() const { return m_pending.isEmpty() && m_scheduled == 0; }

private:
    int m_generation = 0;
    QStringList m_pending;
    int m_scheduled = 0;
};
