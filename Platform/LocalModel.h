#pragma once

#include "Base/Cancellation.h"
#include "Base/Failure.h"
#include "Base/Json.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// A tool call the local model made: the tool's name and the arguments it generated.
struct LocalToolCall {
    QString name;
    QJsonObject arguments;

    bool operator==(const LocalToolCall& other) const = default;
};

// One message of a chat with the local model.
struct LocalMessage {
    enum class Role { system, user, assistant, tool };

    Role role = Role::user;
    QString content;
    QList<LocalToolCall> toolCalls = {}; // assistant: the calls it made
    QString toolName = {}; // tool: whose result the content is

    bool operator==(const LocalMessage& other) const = default;
};

// A tool offered to the model, its parameters as a JSON Schema object.
struct LocalTool {
    QString name;
    QString description;
    Json parameters;
};

// What one request to the model gave.
struct LocalReply {
    QString text;
    QList<LocalToolCall> toolCalls;
};

// The model server refused or broke off; the text is the server's own when it gave one.
class LocalModelFailure : public Failure {
public:
    explicit LocalModelFailure(QString text)
        : m_text(std::move(text))
    {
    }
    QString description() const override { return m_text; }

private:
    QString m_text;
};

// The language model that runs on this computer. It keeps nothing between requests: each one
// carries the whole conversation.
class LocalModel {
public:
    using OnText = std::function<void(const QString& text)>;

    virtual ~LocalModel() = default;

    // The name of the model to ask, when the server answers in time and has it; nothing
    // otherwise. Never throws.
    virtual QCoro::Task<std::optional<QString>> readyModel() = 0;

    // One request, its answer streamed: onText gets the reply's text so far each time it grows.
    // With no tools the model is offered none. A cancellation breaks the request off. Throws
    // LocalModelFailure.
    virtual QCoro::Task<LocalReply> chat(QString model, QList<LocalMessage> messages,
        QList<LocalTool> tools, OnText onText, QPointer<Cancellation> cancel = {})
        = 0;
};
