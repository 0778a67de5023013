#pragma once

#include "MCP/MCPUpstream.h"
#include "Net/TransportFailure.h"

#include <QByteArray>
#include <QNetworkRequest>

#include <functional>

// One HTTP exchange of an upstream: the request with its method and body.
struct MCPHttpRequest {
    QByteArray method = "GET";
    QNetworkRequest request;
    QByteArray body;
};

struct MCPHttpReply {
    QByteArray body;
    int status = 0; // 0 when the reply carried no HTTP status
};

namespace MCPHttp {
using Done = std::function<void(MCPOutcome<MCPHttpReply>)>;
// Sends from the calling thread with a manager of its own, kept for this request only. A reply
// with any HTTP status is an answer; no answer at all fails with TransportFailure.
void send(const MCPHttpRequest& request, Done done);
} // namespace MCPHttp
