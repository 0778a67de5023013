#pragma once

#include "Base/Calendar.h"
#include "Family/FamilyAnswer.h"
#include "Notifications/SourcesConfig.h"
#include "Notifications/TavioNotification.h"
#include "VunKit/VunApp.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// A place where opening a notification can go.
struct NotificationTarget {
    enum class Kind { ref, web, app };
    Kind kind;
    QUrl url; // ref, web
    QString name; // app

    static NotificationTarget ref(const QUrl& url) { return { Kind::ref, url, {} }; }
    static NotificationTarget web(const QUrl& url) { return { Kind::web, url, {} }; }
    static NotificationTarget app(const QString& name) { return { Kind::app, {}, name }; }

    bool operator==(const NotificationTarget& other) const = default;
};

// A button of a notification.
struct NotificationAction {
    enum class Kind { approve, reject, open };
    Kind kind;
    QString payload; // the approval id, or the open button's title

    static NotificationAction approve(const QString& id) { return { Kind::approve, id }; }
    static NotificationAction reject(const QString& id) { return { Kind::reject, id }; }
    static NotificationAction open(const QString& title) { return { Kind::open, title }; }

    // "Approuver", "Refuser", or the open button's own title.
    QString title() const;

    bool operator==(const NotificationAction& other) const = default;
};

// The family app's name in button titles.
QString displayName(VunApp app);

// Where opening the notification can go, in order: the failed run, the reference (in the app of
// its "app" tag, then in its home app), an https link, a mail link of an important mail, the
// source's opener.
QList<NotificationTarget> targets(
    const SourcesConfig& config, const TavioNotification& notification);

// The family app of the notification's reference: its "app" tag when it names one, else the
// reference kind's home.
std::optional<VunApp> refApp(const TavioNotification& notification);

// Whether it comes from the agent runner: its source is the runner's (its ntfy topic "zulk",
// shown as "Ruddo"), the source the inbox files in the runner's group.
bool isFromRunner(const TavioNotification& notification);
// The request id of an approval request, whatever its source: its event and a well-formed
// "approval" tag.
std::optional<QString> approvalRequestID(const TavioNotification& notification);

// The buttons its event calls for; an approval's only when it comes from the runner.
QList<NotificationAction> actions(const TavioNotification& notification);

// Today's missed calls, one per call reference, with up to three call-back buttons.
std::optional<FamilyAnswer> missedCalls(
    const QList<TavioNotification>& notifications, const QDateTime& now, const Calendar& calendar);
