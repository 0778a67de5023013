#pragma once

#include <QCoroTask>
#include <QTest>

#include <exception>
#include <optional>

// What a coroutine gave or threw, once run to its end in the test's event loop.
// (QCoro::waitFor would spin forever on a task that throws.)
template<class T> struct TaskOutcome {
    std::optional<T> value;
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
            // Something other than an E.
            return std::nullopt;
        }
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
            // Something other than an E.
            return false;
        }
    }
};

namespace Tasks {

template<class T> QCoro::Task<> capture(QCoro::Task<T> task, TaskOutcome<T>& outcome, bool& done)
{
    try {
        outcome.value = co_await task;
    } catch (...) {
        outcome.error = std::current_exception();
    }
    done = true;
}

// A task without a result gives true when it ends without throwing.
inline QCoro::Task<> captureVoid(QCoro::Task<> task, TaskOutcome<bool>& outcome, bool& done)
{
    try {
        co_await task;
        outcome.value = true;
    } catch (...) {
        outcome.error = std::current_exception();
    }
    done = true;
}

inline void wait(const bool& done, int timeoutMs)
{
    if (!QTest::qWaitFor([&] { return done; }, timeoutMs))
        qFatal("a task did not end within %d ms", timeoutMs);
}

template<class T> TaskOutcome<T> run(QCoro::Task<T> task, int timeoutMs = 10000)
{
    TaskOutcome<T> outcome;
    bool done = false;
    QCoro::Task<> runner = capture(std::move(task), outcome, done);
    wait(done, timeoutMs);
    return outcome;
}

inline TaskOutcome<bool> run(QCoro::Task<> task, int timeoutMs = 10000)
{
    TaskOutcome<bool> outcome;
    bool done = false;
    QCoro::Task<> runner = captureVoid(std::move(task), outcome, done);
    wait(done, timeoutMs);
    return outcome;
}

// Only the result: nothing when the task threw (for a task without a result, whether it ended
// without throwing).
template<class T> std::optional<T> result(QCoro::Task<T> task, int timeoutMs = 10000)
{
    return run(std::move(task), timeoutMs).value;
}

inline bool result(QCoro::Task<> task, int timeoutMs = 10000)
{
    return run(std::move(task), timeoutMs).value.has_value();
}

} // namespace Tasks
