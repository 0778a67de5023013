#pragma once

#include "support/HttpServer.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

// Two loopback servers for the redirect rule of the credentialed clients: the origin answers
// every request with a redirect to the same path on the other, named "localhost" so that host
// and port both differ; the other answers 200 and records what reached it.
struct RedirectTrap {
    HttpServer origin;
    HttpServer other;

    explicit RedirectTrap(int status = 302)
    {
        other.setDefaultReply(HttpServer::Reply::text(200, QStringLiteral("ailleurs")));
        origin.handle("", {}, [this, status](const HttpServer::Request& request) {
            QUrl target;
            target.setScheme(QStringLiteral("http"));
            target.setHost(QStringLiteral("localhost"));
            target.setPort(other.port());
            return HttpServer::Reply::fixed(status).withHeader(
                "Location", target.toEncoded() + request.target);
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
