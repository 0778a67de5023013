#include "Notifications/ZulkApproval.h"

#include "Runner/RunnerClient.h"

using namespace Qt::StringLiterals;

namespace ZulkApproval {

const QUrl& baseURL()
{
    return RunnerClient::baseURL();
}

const QString& keyPath()
{
    static const QString path = RunnerClient::keyPath();
    return path;
}

bool isValidID(const QString& id)
{
    if (id.isEmpty() || id.size() > 64)
        return false;
    for (QChar c : id) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z')
            || (u >= u'0' && u <= u'9') || u == u'-' || u == u'_';
        if (!ok)
            return false;
    }
    return true;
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
