#include "Tavio/Notch/ApprovalOrigin.h"

#include "Notifications/NotificationTargets.h"

#include <QStringList>
#include <QUrl>

using namespace Qt::StringLiterals;

QString approvalOrigin(const TavioNotification& notification, const SourcesConfig& sources)
{
    // Read from the tags, not the buttons: a request from another source has none, and still
    // says where it came from.
    const std::optional<QString> approval = approvalRequestID(notification);
    if (!approval)
        return {};

    QStringList parts;
    if (notification.id.startsWith(NotificationIds::ntfy) && sources.ntfy) {
        const QString host = QUrl(sources.ntfy->server, QUrl::StrictMode).host();
        if (!host.isEmpty())
            parts.append(host);
    }
    parts.append(u"demande "_s + *approval);
    return parts.join(u" · "_s);
}
