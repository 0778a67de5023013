#include "Notifications/NtfyAddress.h"

#include "Base/BuildSettings.h"
#include "Base/Defaults.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace Ntfy {

const QList<QPair<QString, QString>>& renamedHosts()
{
    static const QList<QPair<QString, QString>> hosts = {
        { QString::fromLatin1(BuildSettings::ntfyRetiredServicesHost),
            QString::fromLatin1(BuildSettings::pushHost) },
        { QString::fromLatin1(BuildSettings::ntfyRetiredMailHost),
            QString::fromLatin1(BuildSettings::pushHost) },
    };
    return hosts;
}

namespace {

std::optional<QUrl> components(const QString& server)
{
    QUrl url(server, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

// The address with its host replaced, or nothing when no text can be formed.
std::optional<QString> withHost(QUrl url, const QString& host)
{
    url.setHost(host, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url.toString(QUrl::FullyEncoded);
}

qint64 cursorTime(const QVariantMap& cursor)
{
    const QVariant time = cursor.value(u"time"_s);
    return time.typeId() == QMetaType::LongLong ? time.toLongLong() : 0;
}

} // namespace

QString renamed(const QString& server)
{
    const auto url = components(server);
    if (!url || url->host().isEmpty())
        return server;
    const QString host = url->host().toLower();
    for (const auto& [oldHost, newHost] : renamedHosts())
        if (host == oldHost)
            return withHost(*url, newHost).value_or(server);
    return server;
}

QString cursorKey(const QString& server, Defaults& defaults)
{
    const QString current = renamed(server);
    const QString key = QString::fromLatin1(cursorPrefix) + current;
    if (defaults.contains(key))
        return key;
    const auto currentURL = components(current);
    if (!currentURL)
        return key;

    QStringList candidates { server };
    for (const auto& [oldHost, newHost] : renamedHosts())
        if (newHost == currentURL->host())
            if (const auto text = withHost(*currentURL, oldHost))
                candidates.append(*text);

    std::optional<QVariantMap> best;
    for (const QString& candidate : std::as_const(candidates)) {
        const auto cursor = defaults.dictionary(QString::fromLatin1(cursorPrefix) + candidate);
        if (cursor && (!best || cursorTime(*cursor) > cursorTime(*best)))
            best = cursor;
    }
    if (best)
        defaults.set(key, *best);
    return key;
}

} // namespace Ntfy
