#pragma once

#include "Tavio/Assistant/DailySummaries.h"
#include "Tavio/Summaries/DayEndModel.h"
#include "Tavio/Summaries/MoneyModel.h"
#include "Tavio/Summaries/MorningModel.h"

#include <functional>

class CalendarSource;
class Clock;
class Defaults;
class HubClient;
class RunnerClient;
class Workspace;

// The three daily summaries' models, made once by the application shell, and the checks the
// assistant calls on them. The cards are built from the models it hands out.
class Summaries final : public DailySummaries {
public:
    // beep: the system alert sound of the note action that could not be done.
    Summaries(Clock& clock, Defaults& defaults, HubClient& hub, RunnerClient& runner,
        CalendarSource& calendar, Workspace& workspace, std::function<void()> beep);
    ~Summaries() override;
    Summaries(const Summaries&) = delete;
    Summaries& operator=(const Summaries&) = delete;

    MorningModel& morning() { return m_morning; }
    MoneyModel& money() { return m_money; }
    DayEndModel& dayEnd() { return m_dayEnd; }

    void morningCheck(Assistant& assistant) override;
    void moneyCheck(Assistant& assistant) override;
    void dayEndTick(Assistant& assistant) override;

private:
    DayEndModel m_dayEnd;
    MorningModel m_morning;
    MoneyModel m_money;
};
