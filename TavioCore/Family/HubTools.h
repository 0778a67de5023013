#pragma once

#include "Base/Failure.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The statuses of a hub mission that count as finished, compared with an already lower-cased
// status text: "4", "5", "7", "completed", "archived", "cancelled".
const QSet<QString>& finishedStatuses();

// A failed call of a hub tool (JSON-RPC 2.0 "tools/call").
class McpFailure : public Failure {
public:
    enum class Kind {
        rpc, // the hub refused the request: its JSON-RPC error message
        tool, // the tool reported its own error: its text
        badResponse, // the reply could not be read
    };

    static McpFailure rpc(QString message) { return { Kind::rpc, std::move(message) }; }
    static McpFailure tool(QString text) { return { Kind::tool, std::move(text) }; }
    static McpFailure badResponse() { return { Kind::badResponse, QString() }; }

    Kind kind() const { return m_kind; }
    QString text() const { return m_text; }
    QString description() const override;

    bool operator==(const McpFailure& other) const
    {
        return m_kind == other.m_kind && m_text == other.m_text;
    }

private:
    McpFailure(Kind kind, QString text)
        : m_kind(kind)
        , m_text(std::move(text))
    {
    }

    Kind m_kind;
    QString m_text;
};

QString toString(McpFailure::Kind kind);

// A company the hub's search found.
struct CompanyFound {
    qint64 id = 0;
    QString name;

    bool operator==(const CompanyFound& other) const = default;
};

// {"jsonrpc": "2.0", "id": id, "method": "tools/call", "params": {"name", "arguments"}}.
QJsonObject mcpCallBody(const QString& tool, const QJsonObject& arguments, qint64 id);

// The JSON object the tool returned as its first text content. Throws McpFailure.
QJsonObject mcpToolResult(const QByteArray& body);

// The companies of a search result, in reply order; entries without an integer id or a text
// name are skipped.
QList<CompanyFound> companiesFound(const QJsonObject& result);

// The French card of a company, with its running missions when a missions result is given;
// nothing when the company is missing or not found.
std::optional<QString> companyCard(
    const QJsonObject& company, const std::optional<QJsonObject>& missions = std::nullopt);
