#pragma once

#include "Platform/LocalModel.h"
#include "Tavio/Chat/TavioTool.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

// A conversation with the local model. The model server keeps nothing between requests, so the
// session keeps the transcript: the instructions as the system message, then each question,
// answer, tool call and result. One question at a time; the model and the executor the tools
// call must outlive the session.
class LocalSession {
public:
    using OnText = std::function<void(const QString& shown)>;

    // Requests one question may make; the last one is offered no tools, so it has to answer.
    static constexpr int maxRequests = 5;

    LocalSession(
        LocalModel& model, QString modelName, QString instructions, QList<TavioTool> tools);

    // Puts the question and answers the whole text; onText gets the text shown so far each time
    // it grows, the texts of successive requests joined by a blank line. Each tool call goes
    // through its tool, and its result back to the model. Throws AskError empty when the answer
    // has no text, and the model's failure as it comes; a failed question leaves the transcript
    // as it was before it.
    // A cancellation breaks off the request in flight and starts no other.
    QCoro::Task<QString> respond(
        QString question, OnText onText, QPointer<Cancellation> cancel = {});

    QString modelName() const { return m_modelName; }
    QString instructions() const { return m_transcript.first().content; }
    const QList<TavioTool>& tools() const { return m_tools; }
    const QList<LocalMessage>& transcript() const { return m_transcript; }

private:
    QCoro::Task<QString> runTool(LocalToolCall call);

    LocalModel& m_model;
    QString m_modelName;
    QList<TavioTool> m_tools;
    QList<LocalTool> m_definitions;
    QList<LocalMessage> m_transcript;
};
