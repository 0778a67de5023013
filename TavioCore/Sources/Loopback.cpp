#include "Sources/Loopback.h"

#include <QHostAddress>
#include <QStringDecoder>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {
const QByteArray pageHead
    = QByteArrayLiteral("<!doctype html><meta charset=utf-8><title>Tavio</title>"
                        "<body style=\"font:16px system-ui,sans-serif;padding:3em\">");
} // namespace

QString LoopbackFailure::description() const
{
    switch (m_kind) {
    case Kind::listen:
        return u"Tavio n’a pas pu ouvrir l’écoute locale pour la connexion à Google (%1)."_s.arg(
            m_detail);
    case Kind::timedOut:
        return u"Google n’a pas renvoyé vers Tavio à temps : la connexion à Google Chat est abandonnée."_s;
    case Kind::cancelled:
        return u"La connexion à Google Chat a été annulée."_s;
    case Kind::badRedirect:
        if (m_detail == u"state mismatch"_s)
            return u"La réponse de Google ne correspond pas à cette demande de connexion."_s;
        if (m_detail == u"no code"_s)
            return u"Google n’a pas donné de code d’autorisation."_s;
        return u"Google a refusé l’accès (%1)."_s.arg(m_detail);
    }
    return {};
}

struct Loopback::Awaiter {
    Loopback* loopback;
    bool await_ready() const noexcept { return loopback->m_pending.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) noexcept { loopback->m_waiting = handle; }
    Parameters await_resume() const
    {
        const Result& result = *loopback->m_pending;
        if (result.error)
            std::rethrow_exception(result.error);
        return result.parameters;
    }
};

Loopback::Loopback(QString state)
    : m_state(std::move(state))
{
    m_timeout.setSingleShot(true);
    connect(&m_server, &QTcpServer::newConnection, this, &Loopback::onNewConnection);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        finish({ {}, std::make_exception_ptr(LoopbackFailure(LoopbackFailure::Kind::timedOut)) });
    });
}

Loopback::~Loopback()
{
    if (m_held)
        m_held->abort();
}

std::unique_ptr<Loopback> Loopback::start(const QString& state)
{
    std::unique_ptr<Loopback> loopback(new Loopback(state));
    if (!loopback->m_server.listen(QHostAddress::LocalHost, 0))
        throw LoopbackFailure(LoopbackFailure::Kind::listen, loopback->m_server.errorString());
    return loopback;
}

quint16 Loopback::port() const
{
    return m_server.serverPort();
}

QCoro::Task<Loopback::Parameters> Loopback::waitForRedirect(std::chrono::milliseconds timeout)
{
    if (!m_pending) {
        m_timeout.start(timeout);
    }
    co_return co_await Awaiter { this };
}

void Loopback::finish(Result result)
{
    if (m_pending)
        return; // the first result wins
    m_pending = std::move(result);
    m_timeout.stop();
    if (const auto waiting = std::exchange(m_waiting, {})) {
        // Resumed on a clean stack, not inside the socket's or the timer's handler.
        QMetaObject::invokeMethod(
            this, [waiting] { waiting.resume(); }, Qt::QueuedConnection);
    }
}

void Loopback::cancel()
{
    finish({ {}, std::make_exception_ptr(LoopbackFailure(LoopbackFailure::Kind::cancelled)) });
    if (m_held)
        respond(false, u"La connexion a été interrompue."_s);
    m_server.close();
}

void Loopback::onNewConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            if (buffer->size() >= maxRequestBytes || buffer->contains("\r\n\r\n")) {
                // Answered already: what is left is read and dropped, since closing a socket
                // with unread bytes resets the connection and the browser loses its page.
                socket->readAll();
                return;
            }
            buffer->append(socket->read(maxRequestBytes - buffer->size()));
            // The request line is all that is used; the head is read whole unless the cap is hit.
            if (!buffer->contains("\r\n\r\n") && buffer->size() < maxRequestBytes)
                return;
            handle(socket, *buffer);
        });
    }
}

void Loopback::handle(QTcpSocket* socket, const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        text.clear();
    const QStringList lines = text.split(u"\r\n"_s, Qt::SkipEmptyParts);
    const QStringList parts
        = lines.isEmpty() ? QStringList() : lines.first().split(u' ', Qt::SkipEmptyParts);
    const QString target = parts.size() > 1 ? parts.at(1) : QString();
    const QUrl url(u"http://127.0.0.1"_s + target);

    Parameters parameters;
    if (url.isValid() && url.hasQuery()) {
        for (const auto& [name, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
            if (!parameters.contains(name))
                parameters.insert(name, value);
    }
    if (!parameters.contains(u"code"_s) && !parameters.contains(u"error"_s)) {
        reply(socket, "404 Not Found", "Not found");
        return;
    }
    if (m_pending) {
        reply(socket, "200 OK", failurePage(u"Cette demande de connexion a déjà servi."_s));
        return;
    }
    if (parameters.value(u"state"_s) != m_state || !parameters.contains(u"state"_s)) {
        reply(socket, "200 OK",
            failurePage(
                u"La réponse reçue ne correspond pas à la demande de connexion de Tavio."_s));
        finish({ {},
            std::make_exception_ptr(
                LoopbackFailure(LoopbackFailure::Kind::badRedirect, u"state mismatch"_s)) });
        return;
    }
    if (!parameters.contains(u"code"_s)) {
        const QString error = parameters.value(u"error"_s);
        reply(socket, "200 OK",
            failurePage(error.isEmpty() ? u"Google n’a pas donné de code d’autorisation."_s
                                        : u"Google a refusé l’accès (%1)."_s.arg(error)));
        finish({ {},
            std::make_exception_ptr(LoopbackFailure(
                LoopbackFailure::Kind::badRedirect, error.isEmpty() ? u"no code"_s : error)) });
        return;
    }
    m_held = socket;
    finish({ parameters, {} });
}

void Loopback::respond(bool ok, const QString& reason)
{
    if (!m_held)
        return;
    QTcpSocket* socket = m_held;
    m_held = nullptr;
    reply(socket, "200 OK", ok ? confirmationPage() : failurePage(reason));
}

void Loopback::reply(QTcpSocket* socket, const QByteArray& status, const QByteArray& body)
{
    QByteArray message = "HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=utf-8\r\n"
        + "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n"
        + body;
    socket->write(message);
    // An answered connection outlives the listener until its page is sent, then deletes itself.
    socket->setParent(nullptr);
    socket->disconnectFromHost();
}

QByteArray Loopback::confirmationPage()
{
    return pageHead
        + u"<h2>Tavio est connecté à Google Chat.</h2><p>Tu peux fermer cet onglet.</p>"_s.toUtf8();
}

QByteArray Loopback::failurePage(const QString& reason)
{
    return pageHead
        + (u"<h2>La connexion à Google Chat n'a pas abouti.</h2><p>"_s + reason.toHtmlEscaped()
            + u"</p><p>Tu peux fermer cet onglet et réessayer depuis Tavio.</p>"_s)
              .toUtf8();
}
