#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

// Awaits a callback-style operation from a coroutine. The operation may answer at once, later,
// or on another thread: the coroutine always resumes through the event loop of the context's
// thread. When the context is gone by then, the coroutine is never resumed.
template<typename T> class MCPAwait {
public:
    using Done = std::function<void(T)>;
    using Start = std::function<void(Done)>;

    MCPAwait(QObject* context, Start start)
        : m_context(context)
        , m_start(std::move(start))
    {
    }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        m_start([state = m_state, context = m_context, handle](T value) {
            state->value.emplace(std::move(value));
            if (context)
                QMetaObject::invokeMethod(
                    context.data(), [handle] { handle.resume(); }, Qt::QueuedConnection);
        });
    }
    T await_resume() { return std::move(*m_state->value); }

private:
    struct State {
        std::optional<T> value;
    };
    QPointer<QObject> m_context;
    Start m_start;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
