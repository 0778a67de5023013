#include "Notifications/ZulkApproval.h"

#include "Base/PlainName.h"
#include "Runner/RunnerClient.h"

using namespace Qt::StringLiterals;

namespace ZulkApproval {

namespace {
std::optional<QUrl>& testBase()
{
    static std::optional<QUrl> base;
    return base;
}
std::optional<QString>& testKeyPath()
{
    static std::optional<QString> path;
    return path;
}
} // namespace

const QUrl& baseURL()
{
    if (const std::optional<QUrl>& base = testBase())
        return *base;
    return RunnerClient::baseURL();
}

const QString& keyPath()
{
    if (const std::optional<QString>& path = testKeyPath())
        return *path;
    static const QString path = RunnerClient::keyPath();
    return path;
}

void setTestBaseURL(const std::optional<QUrl>& base)
{
    testBase() = base;
}

void setTestKeyPath(const std::optional<QString>& path)
{
    testKeyPath() = path;
}

bool isValidID(const QString& id)
{
    return isPlainName(id);
}

std::optional<QNetworkRequest> request(
    const QString& id, bool approve, const QString& key, const QString& by, const QUrl& base)
{
    if (!isValidID(id))
        return std::nullopt;
    QUrl url = RunnerClient::appended(base,
        RunnerClient::resource(
            u"approvals/"_s + id + u'/' + (approve ? u"approve"_s : u"reject"_s)));
    // Fully encoded, "+" included, so that a server reading "+" as a space gets the name right.
    url.setQuery(u"by="_s + QString::fromLatin1(QUrl::toPercentEncoding(by)), QUrl::StrictMode);
    return RunnerClient::request(url, key, 10000, RunnerClient::Source::named);
}

} // namespace ZulkApproval
