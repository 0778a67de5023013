#include "Runner/RunnerClient.h"

#include "Base/FileStore.h"
#include "Base/Text.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace RunnerClient {

const QUrl& baseURL()
{
    static const QUrl url(u"http://127.0.0.1:18080"_s);
    return url;
}

QString resource(const QString& path)
{
    return u"api/v1/"_s + path;
}

QUrl apiURL()
{
    return appended(baseURL(), u"api/v1"_s);
}

QString keyPath()
{
    return QDir::homePath() + u"/.config/zulk/api_key"_s;
}

std::optional<QString> readKey(const QString& path)
{
    const FileStore::Read read = FileStore::read(path);
    if (!read.ok())
        return std::nullopt;
    const QString key = Text::trimmed(QString::fromUtf8(read.bytes));
    if (key.isEmpty())
        return std::nullopt;
    return key;
}

QUrl appended(const QUrl& address, const QString& path)
{
    QUrl url = address;
    QString full = url.path();
    if (!full.endsWith(u'/'))
        full += u'/';
    url.setPath(full + path);
    return url;
}

QUrl resolved(const QUrl& base, const QString& path)
{
    return base.resolved(QUrl(resource(path)));
}

QNetworkRequest request(const QUrl& url, const QString& key, int timeoutMs, Source source)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    request.setRawHeader("Authorization", "Bearer " + key.toUtf8());
    if (source == Source::named)
        request.setRawHeader("X-App-Source", "tavio");
    return request;
}

} // namespace RunnerClient
