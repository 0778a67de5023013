#pragma once

#include "Notifications/SourcesConfig.h"
#include "Notifications/TavioNotification.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The server monitoring's alerts read back out of the inbox, and their wording.
namespace Servers {

// How answers name this source.
QString sourceLabel();

// Monitoring reaches this computer when the ntfy topics include "ops" in any case.
bool watched(const SourcesConfig& config);
// Alerts are the notifications whose event is "vps.alert", newest first (stable on equal dates).
QList<TavioNotification> problems(const QList<TavioNotification>& items);
// "Tout va bien", or the titles joined by " · ".
QString line(const QList<TavioNotification>& problems);
// The first problem's https address.
std::optional<QUrl> link(const QList<TavioNotification>& problems);

struct Answer {
    QString text;
    bool known = false;
    bool operator==(const Answer&) const = default;
};
// Nothing means the monitoring is not watched here.
Answer answer(const std::optional<QList<TavioNotification>>& problems);

} // namespace Servers
