#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

// Awaits a callback-style operation from a coroutine. The operation may answer at once, later,
// or on another thread: the coroutine goes on in the context's thread, without a trip through
// the event loop when the answer came at once on that thread. When the context is gone by the
// time a later answer comes, the coroutine is never resumed.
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
    bool await_suspend(std::coroutine_handle<> handle)
    {
        m_start([state = m_state, context = m_context, handle](T value) {
            state->value.emplace(std::move(value));
            // Whichever of the answer and the suspension comes second resumes.
            if (state->claimed.exchange(true) && context)
                QMetaObject::invokeMethod(
                    context.data(), [handle] { handle.resume(); }, Qt::QueuedConnection);
        });
        if (!m_state->claimed.exchange(true))
            return true; // the answer will resume
        if (m_context && m_context->thread() == QThread::currentThread())
            return false; // answered already, here: go on at once
        if (m_context)
            QMetaObject::invokeMethod(
                m_context.data(), [handle] { handle.resume(); }, Qt::QueuedConnection);
        return true;
    }
    T await_resume() { return std::move(*m_state->value); }

private:
    struct State {
        std::optional<T> value;
        std::atomic<bool> claimed { false };
    };
    QPointer<QObject> m_context;
    Start m_start;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
