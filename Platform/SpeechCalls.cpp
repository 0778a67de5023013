#include "Platform/SpeechCalls.h"

#include "Base/Failure.h"

#include <QCoroSignal>
#include <QTimer>

struct SpeechCalls::Call {
    bool done = false;
    bool ok = false;
    QVariant value;
    std::unique_ptr<QTimer> limit;
};

std::shared_ptr<SpeechCalls::Call> SpeechCalls::open(qint64 id, int limitMs, QString late)
{
    auto call = std::make_shared<Call>();
    call->limit = std::make_unique<QTimer>();
    call->limit->setSingleShot(true);
    connect(call->limit.get(), &QTimer::timeout, this,
        [this, id, late = std::move(late)] { settle(id, false, late); });
    call->limit->start(limitMs);
    m_calls.insert(id, call);
    return call;
}

QCoro::Task<QVariant> SpeechCalls::answer(std::shared_ptr<Call> waiting)
{
    while (!waiting->done)
        co_await qCoro(this, &SpeechCalls::settled);
    if (!waiting->ok)
        throw MessageFailure(waiting->value.toString());
    QVariant value = waiting->value;
    co_return value;
}

void SpeechCalls::settle(qint64 id, bool ok, const QVariant& value)
{
    const std::shared_ptr<Call> waiting = m_calls.take(id);
    if (!waiting)
        return;
    waiting->limit.reset();
    waiting->done = true;
    waiting->ok = ok;
    waiting->value = value;
    Q_EMIT settled();
}

void SpeechCalls::failAll(const QString& message)
{
    const QList<qint64> ids = m_calls.keys();
    for (const qint64 id : ids)
        settle(id, false, message);
}

void SpeechCalls::clear()
{
    m_calls.clear();
}
