#include "Notifications/NotificationTargets.h"

#include "Base/Plural.h"
#include "Base/Text.h"
#include "Notifications/InboxGroup.h"
#include "Notifications/ZulkApproval.h"
#include "VunKit/VunLink.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// Spaces and tabs, as a title is trimmed for a button.
QString trimSpaces(const QString& text)
{
    auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

bool isFailedRun(const std::optional<QString>& event)
{
    return event == u"zulk-task.failed"_s || event == u"zulk-job.failed"_s;
}

} // namespace

QString NotificationAction::title() const
{
    switch (kind) {
    case Kind::approve:
        return u"Approuver"_s;
    case Kind::reject:
        return u"Refuser"_s;
    case Kind::open:
        break;
    }
    return payload;
}

QString displayName(VunApp app)
{
    switch (app) {
    case VunApp::tavio:
        return u"Tavio"_s;
    case VunApp::odrin:
        return u"Odrin"_s;
    case VunApp::quennel:
        return u"Quennel"_s;
    case VunApp::elvane:
        return u"Elvane"_s;
    case VunApp::garno:
        return u"Garno"_s;
    case VunApp::marjolet:
        return u"Marjolet"_s;
    case VunApp::nyra:
        return u"Nyra"_s;
    case VunApp::pombo:
        break;
    }
    return u"Pombo"_s;
}

QList<NotificationTarget> targets(
    const SourcesConfig& config, const TavioNotification& notification)
{
    QList<NotificationTarget> list;
    const auto event = notification.event();

    if (isFailedRun(event)) {
        const auto run = notification.tag(u"run"_s);
        if (run && ZulkApproval::isValidID(*run)) {
            const QUrl url(u"quennel://open?ref=vun:run/"_s + *run, QUrl::StrictMode);
            if (url.isValid())
                list.append(NotificationTarget::ref(url));
        }
    }

    if (notification.ref) {
        const auto tagged = notification.tag(u"app"_s);
        const auto app = tagged ? fromString<VunApp>(*tagged) : std::nullopt;
        if (app && *app != VunApp::tavio)
            list.append(NotificationTarget::ref(VunLink::url(*notification.ref, *app)));
        list.append(NotificationTarget::ref(VunLink::url(*notification.ref)));
    }

    if (notification.url) {
        const QString scheme = notification.url->scheme().toLower();
        if (scheme == u"https")
            list.append(NotificationTarget::web(*notification.url));
        else if (scheme == u"message" && event == u"mail.important"_s)
            list.append(NotificationTarget::web(*notification.url));
    }

    if (const auto opener = config.opener(notification.source)) {
        if (opener->kind == SourcesConfig::Opener::Kind::web)
            list.append(NotificationTarget::web(opener->url));
        else
            list.append(NotificationTarget::app(opener->name));
    }
    return list;
}

std::optional<VunApp> refApp(const TavioNotification& notification)
{
    if (!notification.ref)
        return std::nullopt;
    if (const auto tagged = notification.tag(u"app"_s)) {
        if (const auto app = fromString<VunApp>(*tagged))
            return app;
    }
    return home(notification.ref->kind());
}

bool isFromRunner(const TavioNotification& notification)
{
    return inboxGroupOf(notification) == InboxGroup::zulk;
}

std::optional<QString> approvalRequestID(const TavioNotification& notification)
{
    const std::optional<QString> id = notification.tag(u"approval"_s);
    if (notification.event() != u"zulk-approval.requested"_s || !id
        || !ZulkApproval::isValidID(*id))
        return std::nullopt;
    return id;
}

QList<NotificationAction> actions(const TavioNotification& notification)
{
    const auto event = notification.event();
    if (!event)
        return {};
    if (*event == u"zulk-approval.requested") {
        // Anyone who can publish on a subscribed topic can write these tags: the buttons, which
        // answer with the runner's key, are only for the runner's own messages.
        if (!isFromRunner(notification))
            return {};
        if (const std::optional<QString> id = approvalRequestID(notification))
            return { NotificationAction::approve(*id), NotificationAction::reject(*id) };
        return {};
    }
    if (*event == u"zulk-project.blocked" || *event == u"zulk-project.stalled")
        return { NotificationAction::open(
            u"Ouvrir dans "_s + displayName(refApp(notification).value_or(VunApp::quennel))) };
    if (isFailedRun(event))
        return { NotificationAction::open(u"Voir le run"_s) };
    if (*event == u"call.missed") {
        if (notification.ref && notification.ref->kind() == VunRef::Kind::call)
            return { NotificationAction::open(u"Rappeler"_s) };
        return {};
    }
    return {};
}

std::optional<FamilyAnswer> missedCalls(
    const QList<TavioNotification>& notifications, const QDateTime& now, const Calendar& calendar)
{
    const QDate today = calendar.local(now).date();
    QList<const TavioNotification*> kept;
    QSet<QString> refs;
    for (const TavioNotification& n : notifications) {
        if (n.event() != u"call.missed"_s || !n.ref || n.ref->kind() != VunRef::Kind::call)
            continue;
        if (calendar.local(n.date).date() != today || refs.contains(n.ref->description()))
            continue;
        refs.insert(n.ref->description());
        kept.append(&n);
    }
    if (kept.isEmpty())
        return std::nullopt;

    QStringList titles;
    for (const TavioNotification* n : std::as_const(kept))
        titles.append(n->title);
    FamilyAnswer answer;
    answer.text = plural(kept.size(), u"appel manqué"_s, u"appels manqués"_s)
        + u" aujourd\u2019hui : "_s + titles.join(u", "_s);
    for (qsizetype i = 0; i < kept.size() && i < 3; ++i) {
        const QString name = trimSpaces(Text::prefix(kept.at(i)->title, 24));
        answer.buttons.append(FamilyButton { name.isEmpty() ? u"Rappeler"_s : u"Rappeler "_s + name,
            VunApp::nyra, kept.at(i)->ref });
    }
    if (kept.size() >= 4)
        answer.buttons.append(FamilyButton { u"Ouvrir Nyra"_s, VunApp::nyra });
    return answer;
}
