#pragma once

#include <QCoroTask>
#include <QTest>

#include <exception>
#include <optional>

// Runs a hub coroutine to its end in the test's event loop and keeps what it gave or threw.
// (QCoro::waitFor would spin forever on a task that throws.)
struct TaskOutcome {
    std::optional<QByteArray> value;
    std::exception_ptr error;

    // The thrown exception as E; nothing when it gave a value or threw something else.
    template<class E> std::optional<E> failure() const
    {
        if (!error)
            return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const E& e) {
            return e;
        } catch (...) {
        }
        return std::nullopt;
    }

    // Whether it threw an E (which may be abstract).
    template<class E> bool threw() const
    {
        if (!error)
            return false;
        try {
            std::rethrow_exception(error);
        } catch (const E&) {
            return true;
        } catch (...) {
        }
        return false;
    }
};

namespace HubTasks {

inline QCoro::Task<> capture(QCoro::Task<QByteArray> task, TaskOutcome& outcome, bool& done)
{
    try {
        outcome.value = co_await task;
    } catch (...) {
        outcome.error = std::current_exception();
    }
    done = true;
}

inline TaskOutcome run(QCoro::Task<QByteArray> task, int timeoutMs = 10000)
{
    TaskOutcome outcome;
    bool done = false;
    QCoro::Task<> runner = capture(std::move(task), outcome, done);
    if (!QTest::qWaitFor([&] { return done; }, timeoutMs))
        qFatal("a hub task did not end within %d ms", timeoutMs);
    return outcome;
}

} // namespace HubTasks
