#pragma once

class Assistant;

// What the assistant asks of the daily summaries' models: the morning and money checks at
// launch, wake and unlock, and the end-of-day tick of its clock. The summary models implement it.
class DailySummaries {
public:
    virtual ~DailySummaries() = default;

    // Once a day between 6 and 12 h: builds the morning summary and announces it.
    virtual void morningCheck(Assistant& assistant) = 0;
    // Once a day between 6 and 12 h: builds the money card when it has something to show.
    virtual void moneyCheck(Assistant& assistant) = 0;
    // Each minute: the end-of-day summary once the chosen minute has passed.
    virtual void dayEndTick(Assistant& assistant) = 0;
};
