#include "Net/HttpExchange.h"

#include "Net/ReplyGuard.h"

#include <QNetworkAccessManager>

#include <QCoroNetworkReply>

namespace {

// The request as send() sends it: its redirect policy narrowed to the one rule.
QNetworkRequest guarded(const QNetworkAccessManager& network, QNetworkRequest request)
{
    // A request's own policy overrides its manager's: read both before choosing.
    const QVariant asked = request.attribute(QNetworkRequest::RedirectPolicyAttribute);
    const bool none = asked.isValid()
        ? asked.toInt() == QNetworkRequest::ManualRedirectPolicy
        : network.redirectPolicy() == QNetworkRequest::ManualRedirectPolicy;
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
        none ? QNetworkRequest::ManualRedirectPolicy : QNetworkRequest::SameOriginRedirectPolicy);
    return request;
}

} // namespace

namespace Http {

QNetworkReply* send(QNetworkAccessManager& network, const QNetworkRequest& request,
    const QByteArray& method, const QByteArray& body)
{
    const QNetworkRequest sent = guarded(network, request);
    if (method == "GET" && body.isEmpty())
        return network.get(sent);
    return network.sendCustomRequest(sent, method, body);
}

std::optional<int> statusOf(const QNetworkReply& reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return std::nullopt;
    return status.toInt();
}

int status(const QNetworkReply& reply)
{
    if (const std::optional<int> status = statusOf(reply))
        return *status;
    if (std::optional<TransportFailure> failure = TransportFailure::of(reply))
        throw *failure;
    return 0;
}

QCoro::Task<HttpAnswer> answer(QNetworkReply* reply)
{
    const ReplyGuard guard { reply };
    if (!reply->isFinished())
        co_await reply;
    HttpAnswer answer;
    answer.status = status(*reply);
    answer.body = reply->readAll();
    answer.error = reply->error();
    answer.errorString = reply->errorString();
    co_return answer;
}

QCoro::Task<HttpAnswer> exchange(
    QNetworkAccessManager& network, QNetworkRequest request, QByteArray method, QByteArray body)
{
    QCoro::Task<HttpAnswer> answering = answer(send(network, request, method, body));
    co_return co_await answering;
}

} // namespace Http
