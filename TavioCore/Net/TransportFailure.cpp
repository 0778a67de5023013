#include "Net/TransportFailure.h"

TransportFailure::TransportFailure(QNetworkReply::NetworkError error, QString detail)
    : m_error(error)
    , m_detail(std::move(detail))
{
}

bool TransportFailure::isTimeout() const
{
    return m_error == QNetworkReply::TimeoutError
        || m_error == QNetworkReply::OperationCanceledError;
}

QString TransportFailure::description() const
{
    using E = QNetworkReply::NetworkError;
    switch (m_error) {
    case E::ConnectionRefusedError:
        return QStringLiteral("Connexion refusée : le serveur ne répond pas.");
    case E::HostNotFoundError:
        return QStringLiteral("Serveur introuvable : vérifie l’adresse et le réseau.");
    case E::TimeoutError:
    case E::OperationCanceledError:
        return QStringLiteral("Le serveur n’a pas répondu à temps.");
    case E::RemoteHostClosedError:
        return QStringLiteral("Le serveur a coupé la connexion.");
    case E::SslHandshakeFailedError:
        return QStringLiteral("Connexion sécurisée impossible (%1).").arg(m_detail);
    case E::NetworkSessionFailedError:
    case E::TemporaryNetworkFailureError:
    case E::BackgroundRequestNotAllowedError:
        return QStringLiteral("Pas de réseau pour le moment.");
    case E::ProxyConnectionRefusedError:
    case E::ProxyConnectionClosedError:
    case E::ProxyNotFoundError:
    case E::ProxyTimeoutError:
    case E::ProxyAuthenticationRequiredError:
        return QStringLiteral("Le proxy refuse la connexion (%1).").arg(m_detail);
    default:
        return QStringLiteral("Connexion impossible (%1).").arg(m_detail);
    }
}

std::optional<TransportFailure> TransportFailure::of(const QNetworkReply& reply)
{
    if (reply.error() == QNetworkReply::NoError)
        return std::nullopt;
    // A reply with an HTTP status is an answer; its status is the caller's to read.
    if (reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return std::nullopt;
    return TransportFailure(reply.error(), reply.errorString());
}
