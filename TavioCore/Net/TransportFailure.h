#pragma once

#include "Base/Failure.h"

#include <QNetworkReply>
#include <QString>

#include <optional>

// The request never got an HTTP answer: no network, refused, time-out, TLS. Every client shares it.
class TransportFailure : public Failure {
public:
    TransportFailure(QNetworkReply::NetworkError error, QString detail);
    QNetworkReply::NetworkError error() const { return m_error; }
    QString detail() const { return m_detail; }
    bool isTimeout() const;
    QString description() const override;

    // The failure of a finished reply when it got no HTTP status; nothing otherwise.
    static std::optional<TransportFailure> of(const QNetworkReply& reply);

private:
    QNetworkReply::NetworkError m_error;
    QString m_detail;
};
