#pragma once

#include "support/HttpServer.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

// Two loopback servers for the redirect rule of the credentialed clients: the origin answers
// every request with a redirect to the same path on the other, at 127.0.0.2 so that host and
// port both differ without a name to resolve; the other answers 200 and records what reached it.
struct RedirectTrap {
    HttpServer origin;
    HttpServer other { HttpServer::elsewhere() };

    explicit RedirectTrap(int status = 302)
    {
        other.setDefaultReply(HttpServer::Reply::text(200, QStringLiteral("ailleurs")));
        origin.handle("", {}, [this, status](const HttpServer::Request& request) {
            return HttpServer::Reply::fixed(status).withHeader(
                "Location", other.baseUrl().toEncoded() + request.target);
        });
    }

    // Whether the secret reached the other server, in a header, the target or the body.
    bool leaked(const QByteArray& secret) const
    {
        for (const HttpServer::Request& request : other.requests()) {
            if (request.target.contains(secret) || request.body.contains(secret))
                return true;
            for (const HttpServer::Header& header : request.headers)
                if (header.second.contains(secret))
                    return true;
        }
        return false;
    }
};
