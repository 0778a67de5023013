#pragma once

#include "Base/Failure.h"

#include <QString>

// The failure of a chat question, whoever detects it; its French description is shown to the
// user unchanged as the chat's error line.
class AskError : public Failure {
public:
    enum class Kind {
        http, // the reply's status was not 200
        stream, // the stream carried an error event
        noKey, // no remote model key in the secret store
        localUnavailable,
        imageOnLocal, // a capture goes with a question to the local model
        refusal,
        localRefusal,
        tooLong, // past the local model's context
        empty, // an answer without any text
        interrupted, // the stream ended before its end event
    };

    static AskError http(int statusCode, const QString& message)
    {
        return { Kind::http, statusCode, message };
    }
    static AskError stream(const QString& message) { return { Kind::stream, 0, message }; }
    static AskError of(Kind kind) { return { kind, 0, {} }; }

    Kind kind() const { return m_kind; }
    int statusCode() const { return m_statusCode; } // http only
    QString message() const { return m_message; } // http and stream only

    QString description() const override;
    QString errorDescription() const { return description(); }

    bool operator==(const AskError& other) const
    {
        return m_kind == other.m_kind && m_statusCode == other.m_statusCode
            && m_message == other.m_message;
    }

private:
    AskError(Kind kind, int statusCode, QString message)
        : m_kind(kind)
        , m_statusCode(statusCode)
        , m_message(std::move(message))
    {
    }

    Kind m_kind;
    int m_statusCode;
    QString m_message;
};
