#pragma once

#include "Time/Session.h"
#include "Time/SessionStore.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

class RunnerClient;

// The time logs of stored sessions, posted to the agent runner one after the other, then
// marked as sent in the session file. A log the runner accepted is remembered for the life of
// this object, so a marking that fails never gets it posted twice: the marking is tried again
// at the next pass, and only the logs the runner has not accepted are posted.
class TimeLogs {
public:
    // What one pass did.
    struct Pass {
        int accepted = 0; // logs the runner took during the pass
        // The sessions as the file holds them once accepted logs were marked, or were not;
        // nothing when no log waited to be marked, or when the file cannot be read.
        std::optional<QList<Session>> sessions;
        // Why accepted logs could not be marked; given once until a marking succeeds.
        std::optional<QString> saveFailure;
    };

    // The runner must outlive the passes.
    TimeLogs(RunnerClient& runner, SessionStore store);
    // A pass under way goes on marking what the runner accepted, and posts nothing more.
    ~TimeLogs();
    TimeLogs(const TimeLogs&) = delete;
    TimeLogs& operator=(const TimeLogs&) = delete;

    // One pass over the sessions not yet sent; nothing while another pass runs.
    QCoro::Task<std::optional<Pass>> sendPending();
    bool isSending() const;

private:
    struct State;
    static QCoro::Task<std::optional<Pass>> run(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
};
