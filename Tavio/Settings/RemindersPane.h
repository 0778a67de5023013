#pragma once

#include <QWidget>

class Assistant;
class Clock;
class QVBoxLayout;

// The "Rappels" section: the upcoming reminders, which can be moved, done or deleted, and the
// recently done ones, which can come back tomorrow at 9:00 or be deleted. Every change goes
// through the assistant; the pane follows its reminders and rebuilds when they change.
class RemindersPane : public QWidget {
    Q_OBJECT
public:
    RemindersPane(Assistant& assistant, Clock& clock, QWidget* parent = nullptr);

private:
    void rebuild();

    Assistant& m_assistant;
    Clock& m_clock;
    QVBoxLayout* m_column;
};
