#pragma once

#include <QNetworkReply>
#include <QString>

#include <exception>
#include <optional>

// Base of every error the system throws. description() is the French text shown to the user.
class Failure : public std::exception {
public:
    ~Failure() override = default;
    virtual QString description() const = 0;
    const char* what() const noexcept override;

private:
    mutable QByteArray m_what;
};

// A failure that is only a French text (decoding, validation, storage).
class MessageFailure : public Failure {
public:
    explicit MessageFailure(QString text)
        : m_text(std::move(text))
    {
    }
    QString description() const override { return m_text; }

private:
    QString m_text;
};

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
