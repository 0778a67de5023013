#pragma once

#include "Base/Failure.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

// What the connector's upstreams fail with; the French description reaches agents and the log.
class MCPUpstreamError : public Failure {
public:
    enum class Case { notConnected, http, rpc, unknownTool, badResponse };

    static MCPUpstreamError notConnected(const QString& name)
    {
        return { Case::notConnected, name, 0 };
    }
    // 0 when there was no HTTP reply.
    static MCPUpstreamError http(int status) { return { Case::http, {}, status }; }
    static MCPUpstreamError rpc(const QString& message) { return { Case::rpc, message, 0 }; }
    static MCPUpstreamError unknownTool(const QString& name)
    {
        return { Case::unknownTool, name, 0 };
    }
    static MCPUpstreamError badResponse() { return { Case::badResponse, {}, 0 }; }

    Case kind() const { return m_case; }
    QString text() const { return m_text; }
    int status() const { return m_status; }
    QString description() const override;

    bool operator==(const MCPUpstreamError& other) const
    {
        return m_case == other.m_case && m_text == other.m_text && m_status == other.m_status;
    }

private:
    MCPUpstreamError(Case kind, QString text, int status)
        : m_case(kind)
        , m_text(std::move(text))
        , m_status(status)
    {
    }

    Case m_case;
    QString m_text;
    int m_status;
};

// The end of an asynchronous operation: its value, or what it would have thrown.
template<typename T> class MCPOutcome {
public:
    MCPOutcome(T value)
        : m_value(std::move(value))
    {
    }
    explicit MCPOutcome(std::exception_ptr failure)
        : m_failure(std::move(failure))
    {
    }
    template<typename E> static MCPOutcome failed(E error)
    {
        return MCPOutcome(std::make_exception_ptr(std::move(error)));
    }

    bool ok() const { return m_value.has_value(); }
    // The value; rethrows the failure when there is none.
    const T& value() const
    {
        if (!m_value)
            std::rethrow_exception(m_failure);
        return *m_value;
    }
    std::exception_ptr failure() const { return m_failure; }
    // The failure's French description (what() for a foreign exception); empty when ok.
    QString description() const
    {
        if (m_value)
            return {};
        try {
            std::rethrow_exception(m_failure);
        } catch (const Failure& failure) {
            return failure.description();
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        } catch (...) {
            // Not an exception class: nothing to read from it.
            return QStringLiteral("erreur inconnue");
        }
    }
    // The failure when it is an MCPUpstreamError.
    std::optional<MCPUpstreamError> upstreamError() const
    {
        if (m_value)
            return std::nullopt;
        try {
            std::rethrow_exception(m_failure);
        } catch (const MCPUpstreamError& error) {
            return error;
        } catch (...) {
            // Another kind of failure.
            return std::nullopt;
        }
    }

private:
    std::optional<T> m_value;
    std::exception_ptr m_failure;
};

// A source of tools for the hub: the assistant's actions, the work hub, the agent runner, the
// family apps. Implementations hold no mutable state and may be shared across threads. Each
// operation calls its `done` exactly once, possibly before returning, on the thread where the
// last injected callback answered (the calling thread when none hops away); network work needs
// that thread's event loop.
class MCPUpstream {
public:
    using Tools = QList<QJsonObject>;
    using ToolsDone = std::function<void(MCPOutcome<Tools>)>;
    using CallDone = std::function<void(MCPOutcome<QJsonObject>)>;

    virtual ~MCPUpstream() = default;
    // A short lowercase word, the prefix of the exposed tool names.
    virtual QString id() const = 0;
    // The tool definitions, in listing order.
    virtual void tools(ToolsDone done) const = 0;
    // True when every list tools() answers is the same one (the assistant's actions, the
    // family apps, the runner's seven tools): the hub then asks until it has it, then never.
    virtual bool fixedTools() const { return false; }
    // Calls a tool by its own name (no prefix); the result is an MCP tool result.
    virtual void call(const QString& name, const QJsonObject& arguments, CallDone done) const = 0;
};
