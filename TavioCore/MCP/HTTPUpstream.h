#pragma once

#include "MCP/MCPUpstream.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// Where a JSON-RPC tool endpoint is, with the headers it needs (its credentials).
struct MCPEndpoint {
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
};

// Relays tools/list and tools/call to another MCP-style JSON-RPC endpoint over HTTP (the work
// hub's). The endpoint is asked afresh for every request; nothing means not connected.
class HTTPUpstream final : public MCPUpstream {
public:
    using EndpointDone = std::function<void(std::optional<MCPEndpoint>)>;
    using Endpoint = std::function<void(EndpointDone)>;

    static constexpr int timeoutMs = 30'000;

    HTTPUpstream(QString id, Endpoint endpoint);

    QString id() const override { return m_id; }
    void tools(ToolsDone done) const override;
    void call(const QString& name, const QJsonObject& arguments, CallDone done) const override;

private:
    // The reply's "result" object.
    void rpc(const QString& method, const QJsonObject& params, CallDone done) const;

    QString m_id;
    Endpoint m_endpoint;
};
