#pragma once

#include "Tavio/Support/NextTurn.h"
#include <QWidget>

class Assistant;
class Clock;
class QVBoxLayout;

// The next three of the assistant's reminders, earliest first, each with its due time (coral once
// due) and a button that completes it; the caption counts them all. Rebuilt on each change.
class RemindersSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int shownRows = 3;

    RemindersSection(Assistant& assistant, Clock& clock, QWidget* parent = nullptr);

    void rebuild();

private:
    Assistant& m_assistant;
    Clock& m_clock;
    QVBoxLayout* m_column;
    QWidget* m_body = nullptr;
    NextTurn m_rebuild { this, [this] { rebuild(); } };
};
