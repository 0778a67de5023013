/*
 * Builds the three models from one set of services and passes each of the assistant's checks on to
 * the model it belongs to.
 */
#include "Tavio/Summaries/Summaries.h"

// Services are filled by position, and the two structs take calendar and runner in a different
// order.
Summaries::Summaries(Clock& clock, Defaults& defaults, HubClient& hub, RunnerClient& runner,
    CalendarSource& calendar, Workspace& workspace, std::function<void()> beep)
    : m_dayEnd(DayEndModel::Services {
        clock, defaults, hub, runner, calendar, workspace, std::move(beep) })
    , m_morning(MorningModel::Services { clock, defaults, hub, calendar, runner })
    , m_money(clock, defaults, hub)
{
}

Summaries::~Summaries() = default;

void Summaries::morningCheck(Assistant& assistant)
{
    m_morning.check(assistant);
}

void Summaries::moneyCheck(Assistant& assistant)
{
    m_money.check(assistant);
}

void Summaries::dayEndTick(Assistant& assistant)
{
    m_dayEnd.tick(assistant);
}
