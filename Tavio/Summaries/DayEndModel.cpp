#include "Tavio/Summaries/DayEndModel.h"

#include "Notifications/ZulkApproval.h"
#include "Runner/RunnerClient.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopedPointer>
#include <QUrlQuery>

#include <QCoroNetworkReply>

DayEndModel::DayEndModel(QObject* parent)
    : QObject(parent)
    , m_runnerBase(ZulkApproval::baseURL())
{
}

DayEndModel::~DayEndModel() = default;

QCoro::Task<std::optional<QByteArray>> DayEndModel::ruddo(
    QString path, QMap<QString, QString> query)
{
    const std::optional<QString> key = RunnerClient::readKey(ZulkApproval::keyPath());
    if (!key)
        co_return std::nullopt;

    QUrl url = RunnerClient::appended(m_runnerBase, RunnerClient::resource(path));
    if (!query.isEmpty()) {
        // QMap keeps its entries sorted by name.
        QUrlQuery items;
        for (auto it = query.cbegin(); it != query.cend(); ++it)
            items.addQueryItem(it.key(), it.value());
        url.setQuery(items);
    }
    QNetworkRequest request
        = RunnerClient::request(url, *key, m_runnerTimeoutMs, RunnerClient::Source::named);
    // The key goes to the runner on the loopback interface and nowhere else.
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

    QScopedPointer<QNetworkReply, QScopedPointerDeleteLater> reply(m_network.get(request));
    co_await reply.get();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200 || reply->error() != QNetworkReply::NoError)
        co_return std::nullopt;
    co_return reply->readAll();
}
