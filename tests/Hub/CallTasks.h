#pragma once

#include <QCoroTask>
#include <QTest>

#include <exception>
#include <optional>

// What a hub operation gave or threw, once run to its end in the test's event loop.
template<class T> struct CallOutcome {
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
        }
        return std::nullopt;
    }
};

namespace CallTasks {

template<class T> QCoro::Task<> capture(QCoro::Task<T> task, CallOutcome<T>& outcome, bool& done)
{
    try {
        outcome.value = co_await task;
    } catch (...) {
        outcome.error = std::current_exception();
    }
    done = true;
}

// A task without a result gives true when it ends without throwing.
inline QCoro::Task<> captureVoid(QCoro::Task<> task, CallOutcome<bool>& outcome, bool& done)
{
    try {
        co_await task;
        outcome.value = true;
    } catch (...) {
        outcome.error = std::current_exception();
    }
    done = true;
}

inline void wait(const bool& done)
{
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        qFatal("a hub call did not end within 10 s");
}

template<class T> CallOutcome<T> run(QCoro::Task<T> task)
{
    CallOutcome<T> outcome;
    bool done = false;
    QCoro::Task<> runner = capture(std::move(task), outcome, done);
    wait(done);
    return outcome;
}

inline CallOutcome<bool> run(QCoro::Task<> task)
{
    CallOutcome<bool> outcome;
    bool done = false;
    QCoro::Task<> runner = captureVoid(std::move(task), outcome, done);
    wait(done);
    return outcome;
}

} // namespace CallTasks
