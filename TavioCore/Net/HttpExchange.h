#pragma once

#include "Net/TransportFailure.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>

#include <QCoroTask>

#include <optional>

class QNetworkAccessManager;

// What an HTTP request got back: the status and the body as they came.
struct HttpAnswer {
    int status = 0;
    QByteArray body;
    // The transfer's error. Under a 2xx status anything but NoError means the body was cut
    // short or stalled; under another status it mostly mirrors the status.
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorString;

    bool isSuccess() const { return status >= 200 && status <= 299; }
    // A 2xx status whose body did not come whole: no answer, whatever the status said.
    bool isCut() const { return isSuccess() && error != QNetworkReply::NoError; }
    TransportFailure failure() const { return TransportFailure(error, errorString); }
};

// "Send, await, read the status, raise a transport failure", for every HTTP client. Every request
// that carries a credential (a bearer, an API key, a hub token, a code in its body) goes through
// it, so that one rule holds for them all: a redirect is followed only within the request's own
// origin (scheme, host and port), and not at all when the request or its manager asks for none
// (ManualRedirectPolicy). A refused redirect ends the reply with its 3xx status and
// InsecureRedirectError. Nothing here is logged.
namespace Http {

// A GET when the method is "GET" and there is no body, else the method with the body; guarded.
QNetworkReply* send(QNetworkAccessManager& network, const QNetworkRequest& request,
    const QByteArray& method = QByteArrayLiteral("GET"), const QByteArray& body = {});

// The reply's HTTP status once its head came; nothing when it got none.
std::optional<int> statusOf(const QNetworkReply& reply);
// The same, but a reply that got none throws its TransportFailure (no network, refused,
// time-out, TLS); 0 for a reply without error or status.
int status(const QNetworkReply& reply);

// Awaits the whole reply and reads it, then deletes it; throws TransportFailure when it got no
// HTTP status. A reply still running when the awaiting coroutine goes is aborted.
QCoro::Task<HttpAnswer> answer(QNetworkReply* reply);

// send, then answer.
QCoro::Task<HttpAnswer> exchange(QNetworkAccessManager& network, QNetworkRequest request,
    QByteArray method = QByteArrayLiteral("GET"), QByteArray body = {});

} // namespace Http
