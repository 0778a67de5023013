#pragma once

#include "Family/FamilyAnswer.h"
#include "Summaries/Morning.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class Clock;
class MorningModel;
class QVBoxLayout;
class Workspace;

// The day tab's morning card: nothing while the model has no summary.
class MorningCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int agendaShown = 5;
    static constexpr int tasksShown = 4;
    static constexpr int callsShown = 3;

    MorningCard(MorningModel& model, Workspace& workspace, Clock& clock, std::function<void()> beep,
        QWidget* parent = nullptr);

    // The messaging group's lines: waiting conversations, late tickets, missed calls.
    static QList<FamilyButton> nyraLines(const Morning& summary);
    // The night group's lines: the runner's runs, then each release.
    static QStringList nightLines(const Morning& summary);

private:
    void rebuild();
    void open(const FamilyButton& button);

    MorningModel& m_model;
    Workspace& m_workspace;
    Clock& m_clock;
    std::function<void()> m_beep;
    QVBoxLayout* m_stack;
};
