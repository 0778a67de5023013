#include "Notifications/ZulkApproval.h"

#include "Base/PlainName.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace ZulkApproval {

const QUrl& baseURL()
{
    static const QUrl url(u"http://127.0.0.1:18080"_s);
    return url;
}

const QString& keyPath()
{
    static const QString path = QDir::homePath() + u"/.config/zulk/api_key"_s;
    return path;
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
    QUrl url = base;
    QString path = url.path();
    if (!path.endsWith(u'/'))
        path += u'/';
    url.setPath(path + u"api/v1/approvals/"_s + id + u'/' + (approve ? u"approve"_s : u"reject"_s));
    // Fully encoded, "+" included, so that a server reading "+" as a space gets the name right.
    url.setQuery(u"by="_s + QString::fromLatin1(QUrl::toPercentEncoding(by)), QUrl::StrictMode);

    QNetworkRequest request(url);
    request.setTransferTimeout(10000);
    request.setRawHeader("Authorization", "Bearer " + key.toUtf8());
    request.setRawHeader("X-App-Source", "tavio");
    return request;
}

} // namespace ZulkApproval
