#include "Hub/HubClient.h"

#include "Base/Clock.h"
#include "Base/SecretStore.h"
#include "Family/OrbelineErrors.h"
#include "Hub/HubPaths.h"
#include "Hub/Idempotency.h"
#include "Hub/Pairing.h"
#include "Hub/Secrets.h"
#include "Net/HttpExchange.h"
#include "Notifications/SourcesConfig.h"

#include <QHostAddress>
#include <QNetworkRequest>

using namespace Qt::StringLiterals;

namespace {

bool isLoopback(const QString& host)
{
    // QUrl gives an IPv6 host without its brackets.
    return host == u"127.0.0.1"_s || host == u"::1"_s;
}

bool acceptableBase(const QUrl& base)
{
    if (!base.isValid() || base.host().isEmpty())
        return false;
    return base.scheme() == u"https"_s || (base.scheme() == u"http"_s && isLoopback(base.host()));
}

} // namespace

HubClient::HubClient(
    SecretStore& secrets, Clock& clock, Locator locator, int timeoutMs, QObject* parent)
    : QObject(parent)
    , m_secrets(secrets)
    , m_clock(clock)
    , m_locator(std::move(locator))
    , m_timeoutMs(timeoutMs)
{
    // Redirects stay on the hub's scheme, host and port, so the token never leaves it.
    m_network.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

HubClient::~HubClient() = default;

std::optional<QUrl> HubClient::base() const
{
    const std::optional<QUrl> located = m_locator ? m_locator() : std::nullopt;
    if (!located || !acceptableBase(*located))
        return std::nullopt;
    return located;
}

std::optional<QUrl> HubClient::pairedHub()
{
    const SourcesConfig config = SourcesConfig::load(SourcesConfig::url());
    if (!config.hub)
        return std::nullopt;
    const std::optional<QUrl> hub = Pairing::httpsAddress(*config.hub);
    if (!hub || !Pairing::trustedHubs().contains(hub->host()))
        return std::nullopt;
    return hub;
}

std::optional<QString> HubClient::token() const
{
    try {
        return Secrets(m_secrets).read(u"hub"_s, u"tavio"_s);
    } catch (const SecretStoreFailure& failure) {
        throw HubFailure::keyring(failure);
    }
}

bool HubClient::isConnected() const
{
    if (!base())
        return false;
    try {
        return token().has_value();
    } catch (const HubFailure& failure) {
        // A locked item is there: the pairing holds until the keyring opens again.
        return failure.keyringReason() == SecretStoreFailure::Reason::locked;
    }
}

QUrl HubClient::address(
    const QUrl& base, const QString& path, const QMap<QString, QString>& query) const
{
    QUrl url = base;
    QString fullPath = url.path(QUrl::FullyDecoded);
    if (!fullPath.endsWith(u'/'))
        fullPath += u'/';
    fullPath += path.startsWith(u'/') ? path.mid(1) : path;
    url.setPath(fullPath, QUrl::DecodedMode);
    url.setFragment(QString());
    if (query.isEmpty()) {
        url.setQuery(QString());
        return url;
    }
    // Every reserved character is encoded, so a value holding "+", "&" or "=" reaches the hub
    // as it was given.
    QStringList items;
    for (auto it = query.begin(); it != query.end(); ++it)
        items.append(QString::fromLatin1(
            QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(it.value())));
    url.setQuery(items.join(u'&'), QUrl::StrictMode);
    return url;
}

QCoro::Task<QByteArray> HubClient::request(QString path, QString method,
    QMap<QString, QString> query, std::optional<Json> body, QString accept,
    std::optional<QUuid> action)
{
    const std::optional<QUrl> hub = base();
    if (!hub)
        throw HubFailure::notConnected();
    const std::optional<QString> hubToken = token();
    if (!hubToken)
        throw HubFailure::notConnected();

    QNetworkRequest request(address(*hub, path, query));
    request.setTransferTimeout(m_timeoutMs);
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    // No cookie goes out or is kept: the token is the only credential.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setRawHeader(HubPaths::tokenHeader, hubToken->toUtf8());
    request.setRawHeader("Accept", accept.toUtf8());

    std::optional<QByteArray> bytes;
    if (body) {
        bytes = Idempotency::body(*body);
        request.setRawHeader("Content-Type", "application/json");
    }
    if (method != u"GET"_s && !path.endsWith(HubPaths::mcp()))
        request.setRawHeader(
            Idempotency::header(), Idempotency::key(action, method, path, bytes).toUtf8());

    QCoro::Task<HttpAnswer> exchanging
        = Http::exchange(m_network, request, method.toUtf8(), bytes.value_or(QByteArray()));
    const HttpAnswer answer = co_await exchanging;
    if (answer.isSuccess()) {
        // A body cut short or a stalled transfer is no answer, whatever its status said.
        if (answer.isCut())
            throw answer.failure();
        co_return answer.body;
    }
    if (const std::optional<QString> message = OrbelineErrors::said(answer.status, answer.body))
        throw HubFailure::said(answer.status, *message);
    throw HubFailure::http(answer.status);
}

QString HubClient::readKey(const QString& path, const QMap<QString, QString>& query)
{
    QStringList items;
    for (auto it = query.begin(); it != query.end(); ++it)
        items.append(it.key() + u'=' + it.value());
    return path + u'?' + items.join(u'&');
}

QCoro::Task<QByteArray> HubClient::read(QString path, QMap<QString, QString> query)
{
    const QString key = readKey(path, query);
    // The cache answers before the connection is looked at.
    const auto cached = m_reads.constFind(key);
    if (cached != m_reads.cend() && m_clock.elapsedMs() - cached->atMs < readCacheMs)
        co_return cached->data;
    const QByteArray data = co_await request(HubPaths::api(path), u"GET"_s, query, std::nullopt,
        u"application/vnd.api+json"_s, std::nullopt);
    m_reads.insert(key, CachedRead { m_clock.elapsedMs(), data });
    co_return data;
}
