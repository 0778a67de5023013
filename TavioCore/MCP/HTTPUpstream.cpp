#include "MCP/HTTPUpstream.h"

#include "Base/Json.h"
#include "MCP/MCPHttp.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

MCPOutcome<QJsonObject> readResult(const MCPHttpReply& reply)
{
    using Outcome = MCPOutcome<QJsonObject>;
    if (reply.status < 200 || reply.status > 299)
        return Outcome::failed(MCPUpstreamError::http(reply.status));
    const std::optional<QJsonObject> parsed = JsonRead::object(reply.body);
    if (!parsed)
        return Outcome::failed(MCPUpstreamError::badResponse());
    const QJsonObject object = *parsed;
    if (const QJsonValue rpcError = object.value(u"error"_s); rpcError.isObject()) {
        const QJsonValue message = rpcError.toObject().value(u"message"_s);
        return Outcome::failed(
            MCPUpstreamError::rpc(message.isString() ? message.toString() : u"erreur"_s));
    }
    const QJsonValue result = object.value(u"result"_s);
    if (!result.isObject())
        return Outcome::failed(MCPUpstreamError::badResponse());
    return result.toObject();
}

} // namespace

HTTPUpstream::HTTPUpstream(QString id, Endpoint endpoint)
    : m_id(std::move(id))
    , m_endpoint(std::move(endpoint))
{
}

void HTTPUpstream::rpc(const QString& method, const QJsonObject& params, CallDone done) const
{
    m_endpoint([id = m_id, method, params, done = std::move(done)](
                   std::optional<MCPEndpoint> endpoint) mutable {
        if (!endpoint) {
            done(MCPOutcome<QJsonObject>::failed(MCPUpstreamError::notConnected(id)));
            return;
        }
        MCPHttpRequest request;
        request.method = "POST";
        request.request.setUrl(endpoint->url);
        request.request.setTransferTimeout(timeoutMs);
        request.request.setRawHeader("Content-Type", "application/json");
        request.request.setRawHeader("Accept", "application/json");
        // Raw header names match without regard to case, so an endpoint header replaces ours.
        for (const auto& [name, value] : endpoint->headers)
            request.request.setRawHeader(name, value);
        const QJsonObject body { { u"jsonrpc"_s, u"2.0"_s }, { u"id"_s, 1 },
            { u"method"_s, method }, { u"params"_s, params } };
        request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        MCPHttp::send(request, [done = std::move(done)](MCPOutcome<MCPHttpReply> reply) {
            if (!reply.ok())
                done(MCPOutcome<QJsonObject>(reply.failure()));
            else
                done(readResult(reply.value()));
        });
    });
}

void HTTPUpstream::tools(ToolsDone done) const
{
    rpc(u"tools/list"_s, {}, [done = std::move(done)](MCPOutcome<QJsonObject> result) {
        if (!result.ok()) {
            done(MCPOutcome<Tools>(result.failure()));
            return;
        }
        const QJsonValue list = result.value().value(u"tools"_s);
        Tools tools;
        if (list.isArray()) {
            const QJsonArray array = list.toArray();
            // A list with anything but objects in it is a mistyped "tools": no tools.
            for (const QJsonValue& item : array) {
                if (!item.isObject())
                    return done(Tools {});
                tools.append(item.toObject());
            }
        }
        done(std::move(tools));
    });
}

void HTTPUpstream::call(const QString& name, const QJsonObject& arguments, CallDone done) const
{
    rpc(u"tools/call"_s, { { u"name"_s, name }, { u"arguments"_s, arguments } }, std::move(done));
}
