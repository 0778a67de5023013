#pragma once

#include <QCoroTask>
#include <QTest>

#include <memory>
#include <optional>

// Runs a coroutine to its end in the test's event loop and gives its result; nothing when it
// does not end in time (its result then goes nowhere).
namespace TaskRun {

template<class T> QCoro::Task<> keep(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> result)
{
    *result = co_await task;
}

inline QCoro::Task<> keep(QCoro::Task<> task, std::shared_ptr<bool> done)
{
    co_await task;
    *done = true;
}

template<class T> std::optional<T> run(QCoro::Task<T> task, int timeoutMs = 10000)
{
    auto result = std::make_shared<std::optional<T>>();
    QCoro::Task<> runner = keep(std::move(task), result);
    (void)QTest::qWaitFor([&] { return result->has_value(); }, timeoutMs);
    return *result;
}

inline bool run(QCoro::Task<> task, int timeoutMs = 10000)
{
    auto done = std::make_shared<bool>(false);
    QCoro::Task<> runner = keep(std::move(task), done);
    return QTest::qWaitFor([&] { return *done; }, timeoutMs);
}

} // namespace TaskRun
