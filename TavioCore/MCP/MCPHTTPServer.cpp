#include "MCP/MCPHTTPServer.h"

#include "MCP/MCPAwait.h"
#include "MCP/MCPHub.h"

#include "MCP/MCPServerLoop.h"

#include <QRegularExpression>
#include <QUrl>

#include <utility>

using namespace Qt::StringLiterals;

const QStringList& MCPHTTPServer::originHosts()
{
    static const QStringList hosts { u"127.0.0.1"_s, u"localhost"_s, u"::1"_s, u"[::1]"_s };
    return hosts;
}

struct MCPHTTPServer::Waiting {
    MCPServerLoop::Pending pending;
    QByteArray body;
    QString client;
};

MCPHTTPServer::MCPHTTPServer(quint16 port, MCPHub& hub, Authenticate authenticate, QObject* parent)
    : QObject(parent)
    , m_requestedPort(port)
    , m_hub(&hub)
    , m_authenticate(std::move(authenticate))
{
    MCPHub* const answering = &hub;
    m_loop = std::make_unique<MCPServerLoop>(
        u"fr.vun.tavio.mcp"_s,
        [this](const MCPServerLoop::Pending& pending,
            HTTPRequest request) -> std::optional<QByteArray> {
            QString client;
            if (auto refused = check(request, client))
                return refused;
            m_waiting.push_back({ pending, std::move(request.body), std::move(client) });
            return std::nullopt;
        },
        [this, answering] {
            if (m_waiting.empty())
                return;
            // One hand-over for all the requests of a wake-up. On the hub's thread each gets a
            // task of its own, so that a call waiting for the person holds up neither this
            // thread nor another connection.
            QMetaObject::invokeMethod(
                answering,
                [answering, waiting = std::exchange(m_waiting, {})] {
                    for (const Waiting& request : waiting) {
                        answering->handle(request.body, request.client)
                            .then([pending = request.pending](
                                      const std::optional<QByteArray>& reply) {
                                pending.answer(
                                    reply ? httpResponse(200, *reply) : httpResponse(202, {}));
                            });
                    }
                },
                Qt::QueuedConnection);
        });
}

MCPHTTPServer::~MCPHTTPServer() = default;

void MCPHTTPServer::start()
{
    MCPServerLoop::Settings settings;
    settings.headTimeoutMs = m_headTimeoutMs;
    settings.requestTimeoutMs = m_requestTimeoutMs;
    settings.lingerMs = m_lingerMs;
    settings.maxReading = m_maxConnections;
    settings.readLimit = readLimit;
    settings.bodyLimit = bodyLimit;
    m_loop->start(m_requestedPort, settings, m_onState);
}

void MCPHTTPServer::stop()
{
    m_loop->stopListening();
}

std::optional<quint16> MCPHTTPServer::port() const
{
    return m_loop->port();
}

QString MCPHTTPServer::originHost(const QString& origin)
{
    const QUrl url(origin, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    // QUrl lower-cases the host: read it from the text as written.
    const qsizetype slashes = origin.indexOf(u"//"_s);
    if (slashes < 0)
        return {};
    QString authority = origin.mid(slashes + 2);
    const qsizetype end = authority.indexOf(QRegularExpression(u"[/?#]"_s));
    if (end >= 0)
        authority.truncate(end);
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0)
        authority.remove(0, at + 1);
    if (authority.startsWith(u'[')) {
        const qsizetype close = authority.indexOf(u']');
        return close < 0 ? QString() : authority.left(close + 1);
    }
    const qsizetype colon = authority.indexOf(u':');
    return colon < 0 ? authority : authority.left(colon);
}

std::optional<QByteArray> MCPHTTPServer::check(const HTTPRequest& request, QString& client) const
{
    if (request.path != u"/mcp" && !request.path.startsWith(u"/mcp?"_s))
        return httpResponse(404, {});
    if (request.headers.contains(u"origin"_s)
        && !originHosts().contains(originHost(request.headers.value(u"origin"_s))))
        return httpResponse(403, {});
    if (request.method != u"POST")
        return httpResponse(405, {}, u"application/json"_s, { { u"Allow"_s, u"POST"_s } });

    const QString authorization = request.headers.value(u"authorization"_s);
    std::optional<QString> found;
    if (authorization.left(7).compare(u"bearer "_s, Qt::CaseInsensitive) == 0)
        found = m_authenticate(authorization.mid(7).trimmed());
    if (!found)
        return httpResponse(401,
            QByteArray("{\"error\":\"")
                + u"Jeton inconnu : copie-le depuis Tavio, Réglages › Connecteur MCP."_s.toUtf8()
                + "\"}");

    // The transport's rule: a revision the client announces but the hub does not speak is a
    // bad request. Without the header the client speaks what initialize agreed.
    const auto version = request.headers.constFind(u"mcp-protocol-version"_s);
    if (version != request.headers.constEnd() && !MCPHub::protocolVersions().contains(*version))
        return httpResponse(400, {});
    client = *found;
    return std::nullopt;
}

QCoro::Task<QByteArray> MCPHTTPServer::respond(HTTPRequest request)
{
    QString client;
    if (auto refused = check(request, client))
        co_return *refused;

    const QPointer<MCPHub> hub = m_hub;
    QObject here; // resumes this task on the caller's thread
    MCPAwait<std::optional<QByteArray>> answering(&here,
        [hub, body = request.body, name = client](MCPAwait<std::optional<QByteArray>>::Done done) {
            QMetaObject::invokeMethod(
                hub.data(),
                [hub, body, name, done] {
                    if (hub)
                        hub->handle(body, name)
                            .then([done](const std::optional<QByteArray>& bytes) { done(bytes); });
                },
                Qt::QueuedConnection);
        });
    const std::optional<QByteArray> reply = co_await answering;
    co_return reply ? httpResponse(200, *reply) : httpResponse(202, {});
}
