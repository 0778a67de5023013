#pragma once

#include "Platform/LocalModel.h"

#include <QList>
#include <QString>

#include <optional>

// A local model that answers from a script: the model it reports ready, and one reply (its text
// streamed in pieces, its tool calls) or one failure per request. It records every request.
class FakeLocalModel final : public LocalModel {
public:
    struct Scripted {
        QStringList pieces; // the text, in the pieces onText sees it grow by
        QList<LocalToolCall> toolCalls;
        std::optional<QString> failure = std::nullopt; // thrown as LocalModelFailure
    };
    struct Request {
        QString model;
        QList<LocalMessage> messages;
        QList<LocalTool> tools;
    };

    std::optional<QString> ready = QStringLiteral("fake:latest");
    QList<Scripted> replies; // taken in order; once none is left, an empty reply

    QCoro::Task<std::optional<QString>> readyModel() override;
    QCoro::Task<LocalReply> chat(QString model, QList<LocalMessage> messages,
        QList<LocalTool> tools, OnText onText, QPointer<Cancellation> cancel = {}) override;

    const QList<Request>& requests() const { return m_requests; }
    int readyChecks() const { return m_readyChecks; }

private:
    QList<Request> m_requests;
    int m_readyChecks = 0;
};
