#include "support/FakeLocalModel.h"

QCoro::Task<std::optional<QString>> FakeLocalModel::readyModel()
{
    ++m_readyChecks;
    co_return ready;
}

QCoro::Task<LocalReply> FakeLocalModel::chat(QString model, QList<LocalMessage> messages,
    QList<LocalTool> tools, OnText onText, QPointer<Cancellation>)
{
    m_requests.append({ model, messages, tools });
    const Scripted scripted = replies.isEmpty() ? Scripted {} : replies.takeFirst();
    if (scripted.failure)
        throw LocalModelFailure(*scripted.failure);
    LocalReply reply;
    for (const QString& piece : scripted.pieces) {
        reply.text += piece;
        if (onText)
            onText(reply.text);
    }
    reply.toolCalls = scripted.toolCalls;
    co_return reply;
}
