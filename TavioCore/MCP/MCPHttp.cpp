#include "MCP/MCPHttp.h"

#include "Net/HttpExchange.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace MCPHttp {

void send(const MCPHttpRequest& request, Done done)
{
    auto* manager = new QNetworkAccessManager;
    // Through the one helper: an endpoint header (a bearer) stays with the endpoint's origin.
    QNetworkReply* reply = Http::send(*manager, request.request, request.method, request.body);
    QObject::connect(
        reply, &QNetworkReply::finished, manager, [manager, reply, done = std::move(done)] {
            reply->deleteLater();
            manager->deleteLater();
            if (auto failure = TransportFailure::of(*reply)) {
                done(MCPOutcome<MCPHttpReply>::failed(std::move(*failure)));
                return;
            }
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            done(MCPHttpReply { reply->readAll(), status.isValid() ? status.toInt() : 0 });
        });
}

} // namespace MCPHttp
