#include "Tavio/Notch/ApprovalOrigin.h"

#include "Notifications/NotificationTargets.h"

#include <QStringList>
#include <QUrl>

using namespace Qt::StringLiterals;

QString approvalOrigin(const TavioNotification& notification, const SourcesConfig& sources)
{
    std::optional<QString> approval;
    for (const NotificationAction& action : actions(notification)) {
        if (action.kind != NotificationAction::Kind::open) {
            approval = action.payload;
            break;
        }
    }
    if (!approval)
        return {};

    QStringList parts;
    if (notification.id.startsWith(NotificationIds::ntfy) && sources.ntfy) {
        const QString host = QUrl(sources.ntfy->server, QUrl::StrictMode).host();
        if (!host.isEmpty())
            parts.append(host);
    }
    if (!approval->isEmpty())
        parts.append(u"demande "_s + *approval);
    return parts.join(u" · "_s);
}
