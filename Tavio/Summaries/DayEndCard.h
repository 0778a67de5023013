#pragma once

#include "Summaries/DayEnd.h"

#include <QStringList>
#include <QWidget>

class DayEndModel;
class QHBoxLayout;
class QVBoxLayout;

// The day tab's end-of-day card: nothing while the model has no summary.
class DayEndCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int projectsShown = 5;
    static constexpr int weekShown = 4;
    static constexpr int linesShown = 4;
    static constexpr int tomorrowShown = 4;

    explicit DayEndCard(DayEndModel& model, QWidget* parent = nullptr);

    // The "FAIT" section's lines: the runner's runs, the releases, the closed tickets and the
    // ticked tasks, the last two cut after four with an overflow line.
    static QStringList doneLines(const DayEnd& summary);

private:
    void rebuild();
    void addProjects(const QList<DayEnd::ProjectTime>& projects, qsizetype shown);

    DayEndModel& m_model;
    QVBoxLayout* m_stack;
};
