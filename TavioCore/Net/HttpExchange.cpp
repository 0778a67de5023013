#include "Net/HttpExchange.h"

#include "Net/ReplyGuard.h"

#include <QNetworkAccessManager>

#include <QCoroNetworkReply>

namespace Http {

QNetworkReply* send(QNetworkAccessManager& network, const QNetworkRequest& request,
    const QByteArray& method, const QByteArray& body)
{
    if (method == "GET" && body.isEmpty())
        return network.get(request);
    return network.sendCustomRequest(request, method, body);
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
