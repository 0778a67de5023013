// Notification intake and presentation: quiet time, filing, the call hold, the glance, the
// sounds, the spoken announcement and the toast cards; then opening and dismissing: the glance's
// click and close, the choice of a target, the toast cards' actions and marking read.
#include "Tavio/Assistant/Notices.h"

#include "Base/Calendar.h"
#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Base/Failure.h"
#include "Base/InternalNotifications.h"
#include "Base/Uuid.h"
#include "Launch/RecentRefs.h"
#include "Notifications/NotificationTargets.h"
#include "Notifications/QuietHours.h"
#include "Platform/Workspace.h"
#include "Tavio/Assistant/AssistantVoice.h"
#include "Tavio/Assistant/FocusMode.h"
#include "Tavio/Assistant/Sounds.h"
#include "Tavio/Support/Publish.h"
#include "Tools/TavioSetup.h"

#include <QLoggingCategory>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcAssistant, "fr.vun.tavio.assistant")

// The target of an application opener: its desktop entry, as a file address.
bool isApplication(const QUrl& url)
{
    return url.isLocalFile() && url.toLocalFile().endsWith(u".desktop"_s);
}

} // namespace

Notices::Notices(NoticesServices services, Scheduler& scheduler, NoticesLinks links)
    : m_services(std::move(services))
    , m_links(std::move(links))
    , m_toastTask(scheduler)
    , m_glanceTask(scheduler)
    , m_saveTask(scheduler)
{
    m_inbox = Inbox::load(Inbox::url());
    m_rules = SourcesConfig::load(SourcesConfig::url()).rules.value_or(QList<NotificationRule>());
    m_sourceConfig = SourcesConfig::load(SourcesConfig::url());
    // Rules and openers follow their file without a restart.
    connect(&m_services.notifications, &InternalNotifications::tavioSourcesChanged, this,
        &Notices::reloadSources);
}

QDateTime Notices::now() const
{
    return m_services.clock.now();
}

// One read of the file supplies both the rules and the openers, so they agree. The new rules apply
// to notifications received from now on; those already filed are not sorted again.
void Notices::reloadSources()
{
    const SourcesConfig config = SourcesConfig::load(SourcesConfig::url());
    m_rules = config.rules.value_or(QList<NotificationRule>());
    m_sourceConfig = config;
}

void Notices::setInboxFilter(const std::optional<InboxGroup>& group)
{
    publish(this, m_inboxFilter, group, &Notices::inboxFilterChanged);
}

void Notices::setToasts(ToastStack toasts)
{
    publish(this, m_toasts, std::move(toasts), &Notices::toastsChanged);
}

void Notices::setToastHovering(bool hovering)
{
    m_toastHovering = hovering;
}

// Changes made elsewhere in this class edit a copy and hand it over here, so that the signal, the
// save and the cards follow together. The value is stored first because scheduleSave copies
// m_inbox and the cards are checked against its unread ids.
void Notices::setInbox(Inbox inbox)
{
    m_inbox = std::move(inbox);
    Q_EMIT inboxChanged();
    scheduleSave();
    ToastStack kept = m_toasts;
    kept.keep(m_inbox.unread);
    setToasts(std::move(kept));
}

void Notices::scheduleSave()
{
    // A burst of changes is written once, a second after the last, with its value.
    m_saveTask.start(saveMs, [this, copy = m_inbox] {
        try {
            copy.save(Inbox::url());
        } catch (const Failure& failure) {
            // The inbox in memory stays as it is; the next change tries again.
            qCWarning(lcAssistant).noquote() << "inbox not saved:" << failure.description();
        }
    });
}

void Notices::saveNow()
{
    // The pending save holds a copy of what m_inbox already contains, so dropping it loses nothing
    // and avoids a second write.
    m_saveTask.cancel();
    try {
        m_inbox.save(Inbox::url());
    } catch (const Failure& failure) {
        // Nothing tries again after this: what changed since the last save is lost.
        qCWarning(lcAssistant).noquote() << "inbox not saved at quit:" << failure.description();
    }
}

int Notices::hourOf(const QDateTime& moment)
{
    return Calendar::current().local(moment).time().hour();
}

bool Notices::isQuietHour() const
{
    return QuietHours::from(m_services.defaults).contains(hourOf(now()));
}

// One reason is enough: quiet hours, a running work session unless the setting turns that off, a
// focus period, or a call or meeting hold.
bool Notices::quiet() const
{
    if (isQuietHour())
        return true;
    // Any stored value but a boolean false counts as the default, true.
    const QVariant duringTimer = m_services.defaults.value(u"quiet.duringTimer"_s);
    // A missing key gives an invalid variant, which is not a boolean, so the session quiets. A
    // stored text "false" does too; only a real boolean false lets notifications through.
    const bool timerQuiets = duringTimer.typeId() != QMetaType::Bool || duringTimer.toBool();
    if (timerQuiets && m_links.timing())
        return true;
    if (m_links.concentrating())
        return true;
    return m_links.holding();
}

// Takes a notification through filing, the hold, the glance with its sound and speech, then the
// toast cards. The filed copy is used after the first step, not the argument, so its level decides
// what follows.
void Notices::receive(const TavioNotification& notification)
{
    const bool isQuiet = quiet();
    Inbox copy = m_inbox;
    const std::optional<TavioNotification> filed
        = copy.add(notification, m_rules, isQuiet, hourOf(now()));
    setInbox(std::move(copy));
    if (!filed)
        return;

    // A call or hold ends the work here: the notification is in the inbox, but no glance, sound,
    // speech or card follows.
    if (m_links.holding()) {
        m_links.hold(*filed);
        return;
    }

    bool replaced = false;
    // An update to the glance on screen takes its place and restarts its six seconds. The replaced
    // flag then keeps the switch from folding it again or playing a sound. An update that rises to
    // interrupt skips this and is presented as a new interrupt.
    if (m_glance && m_glance->id == filed->id && filed->level <= Level::glance) {
        show(*filed, false, std::nullopt, true);
        replaced = true;
    }

    const bool quietHour = isQuietHour();
    switch (filed->level) {
    case Level::interrupt:
        show(*filed, true, std::nullopt, false);
        // Quiet hours do not silence an interrupt, but keep it unspoken.
        if (!m_services.defaults.boolean(u"sound.muted"_s).value_or(false))
            m_services.sounds.play(m_services.sounds.chosen(Level::interrupt));
        if (m_services.defaults.boolean(u"voice.announce"_s).value_or(false) && !quietHour
            && m_services.voice)
            m_services.voice->say(filed->source + u" : "_s + filed->title);
        break;
    case Level::glance:
        if (!replaced) {
            // The glance shown may stand for several notifications. Its members are kept with it
            // so that dismissGlance can mark them read together.
            const GlanceFolder::Folded folded = m_folder.fold(*filed, now());
            show(folded.glance, false, folded.members, false);
            if (!quietHour)
                playLevelSound(u"sound.glance"_s);
        }
        break;
    case Level::dot:
        if (!quietHour && !m_links.concentrating() && !replaced)
            playLevelSound(u"sound.dot"_s);
        break;
    case Level::muted:
        break;
    }

    const ToastSettings settings = ToastSettings::from(m_services.defaults);
    const bool focus = FocusMode::isOn(m_services.focus);
    const bool carded = std::any_of(m_toasts.cards.cbegin(), m_toasts.cards.cend(),
        [&](const ToastStack::Card& card) { return card.id() == filed->id; });
    // A card already up for this id takes the update without asking admits, so a setting or focus
    // state that would refuse a new card does not leave an old one stale.
    if (carded
        || ToastStack::admits(
            *filed, settings, focus, m_links.asksWaiting(), m_links.concentrating())) {
        ToastStack cards = m_toasts;
        cards.push(*filed, settings.seconds, now());
        setToasts(std::move(cards));
        // One timer serves the whole stack, so it is aimed again after a push.
        armToasts();
    }
    m_links.refreshMood();
}

void Notices::playLevelSound(const QString& key)
{
    if (m_services.defaults.boolean(u"sound.muted"_s).value_or(false))
        return;
    m_services.sounds.play(m_services.defaults.string(key).value_or(QString()));
}

void Notices::setGlance(std::optional<TavioNotification> glance)
{
    publish(this, m_glance, std::move(glance), &Notices::glanceChanged);
}

void Notices::show(const TavioNotification& notification, bool sticky,
    const std::optional<QStringList>& members, bool replacing)
{
    // Skipped when replacing, since receive asks for that only when the glance on screen has the
    // same id.
    if (!replacing && m_glance && m_glance->level == Level::interrupt) {
        // An interrupt on screen stays over anything lesser, and an approval over anything.
        if (notification.level <= Level::glance)
            return;
        if (m_glance->id.startsWith(NotificationIds::mcp))
            return;
    }
    setGlance(notification);
    // Without members the glance stands for its own notification. An empty list is different from
    // none: flash passes one because its message was never filed.
    m_glanceMembers = members.value_or(QStringList { notification.id });
    // Cancelled before the sticky return: if the same id were shown again to stay, the earlier
    // timer would pass the id check below and clear it.
    m_glanceTask.cancel();
    if (sticky)
        return;
    m_glanceTask.start(glanceMs, [this, id = notification.id] {
        if (!m_glance || m_glance->id != id)
            return;
        setGlance(std::nullopt);
        m_links.refreshMood();
    });
}

// With evenWhenQuiet the message is filed with no rules and as if not quiet, then shown directly,
// so neither a hold nor a sound nor a toast card comes into play. Otherwise, or if filing yields
// nothing, it takes the usual way through receive. Marking it read at the end leaves the glance
// up.
void Notices::inform(const QString& title, const QString& body, bool evenWhenQuiet)
{
    const TavioNotification message { u"tavio:"_s + Uuid::text(QUuid::createUuid()), u"Tavio"_s,
        std::nullopt, title, body, Level::glance, std::nullopt, now() };
    if (!evenWhenQuiet) {
        receive(message);
    } else {
        Inbox copy = m_inbox;
        const std::optional<TavioNotification> filed = copy.add(message, {}, false, hourOf(now()));
        if (filed) {
            setInbox(std::move(copy));
            show(*filed, false, std::nullopt, false);
            m_links.refreshMood();
        } else {
            receive(message);
        }
    }
    // The assistant's own messages stay in the inbox, read.
    markRead({ message.id });
}

void Notices::flash(const QString& title, const QString& body)
{
    const TavioNotification glance { u"tavio:"_s + Uuid::text(QUuid::createUuid()), u"Tavio"_s,
        std::nullopt, title, body, Level::glance, std::nullopt, now() };
    // Goes through the same guard as other glances: while an interrupt is on screen the flash is
    // dropped, and since it is in no inbox it does not come back.
    show(glance, false, QStringList(), false);
    m_links.refreshMood();
}

void Notices::dropGlance(const QString& id)
{
    if (!m_glance || m_glance->id != id)
        return;
    setGlance(std::nullopt);
    m_glanceTask.cancel();
}

// Samples go through receive, so rules, quiet time and holds act on them as on real notifications.
// Each gets a new id, so repeated tests do not update one another.
void Notices::sendTest(Level level)
{
    QString title, body;
    switch (level) {
    case Level::dot:
        title = u"Résumé"_s;
        body = u"3 tickets clients en attente"_s;
        break;
    case Level::glance:
        title = u"Point client Ternavia dans 10 min"_s;
        body = u"Visio · Google Meet"_s;
        break;
    case Level::interrupt:
        title = u"vun-mail ne répond plus"_s;
        body = u"Depuis 2 min · confirmé par 2 sondes sur 3"_s;
        break;
    case Level::muted:
        return;
    }
    receive(TavioNotification { u"test:"_s + Uuid::text(QUuid::createUuid()), u"Test"_s,
        std::nullopt, title, body, level, sampleURL, now() });
}

void Notices::armToasts()
{
    m_toastTask.cancel();
    // While the pointer is over the cards no expiry is aimed. setToastHovering only stores the
    // flag, so the countdown resumes with the next call to this method.
    if (m_toastHovering)
        return;
    ToastStack cards = m_toasts;
    const std::optional<QDateTime> next = cards.expire(now());
    setToasts(std::move(cards));
    if (!next)
        return;
    // The floor keeps the timer from spinning on a card about to expire: one due in 20 ms, or just
    // past due, waits 50 ms, while one due in 3000 ms waits 3000.
    const qint64 wait = std::max(toastMinimumMs, now().msecsTo(*next));
    m_toastTask.start(wait, [this] { armToasts(); });
}

void Notices::markRead(const QStringList& ids)
{
    Inbox copy = m_inbox;
    copy.markRead(ids);
    setInbox(std::move(copy));
}

void Notices::dismissGlance(bool open)
{
    if (!m_glance)
        return;
    // A copy, because open clears m_glance before the steps below are done with it.
    const TavioNotification shown = *m_glance;
    // A folded glance has an id of its own, so its members are marked read instead. Resetting the
    // group's fold keeps dismissed notifications out of the next one, and opening leads to the
    // inbox filtered on that group, not to a single target.
    if (shown.id.startsWith(NotificationIds::fold)) {
        markRead(m_glanceMembers);
        const InboxGroup group = inboxGroupOf(shown);
        m_folder.reset(group);
        if (open) {
            setInboxFilter(group);
            m_links.openNotch();
        }
    } else if (open) {
        // The parameter hides the method of the same name, hence the explicit this.
        this->open(shown);
    } else {
        markRead({ shown.id });
    }
    setGlance(std::nullopt);
    m_glanceTask.cancel();
    m_links.refreshMood();
}

void Notices::open(const TavioNotification& notification)
{
    if (const std::optional<QUrl> url = target(notification)) {
        // A desktop entry is launched by its path and is not recorded. Other addresses enter the
        // recent list only when the workspace reports that they opened.
        if (isApplication(*url)) {
            // Started, not awaited.
            m_services.workspace.open(QUrl(), url->toLocalFile());
        } else if (m_services.workspace.open(*url)) {
            RecentRefs::standard().record(*url, notification.title, now());
        }
    }
    // Marked read even when there was no target or the opening failed.
    markRead({ notification.id });
    // The glance's timer runs out by itself: it clears nothing once the id differs.
    if (m_glance && m_glance->id == notification.id)
        setGlance(std::nullopt);
    m_links.refreshMood();
}

// Returns the first usable candidate, in the order targets gives them. A break leaves only the
// switch, so the loop goes on: a ref whose scheme has no handler, followed by a web address,
// yields the web address.
std::optional<QUrl> Notices::target(const TavioNotification& notification) const
{
    for (const NotificationTarget& candidate : ::targets(m_sourceConfig, notification)) {
        switch (candidate.kind) {
        case NotificationTarget::Kind::ref:
            if (m_services.workspace.handler(candidate.url.scheme()))
                return candidate.url;
            break;
        case NotificationTarget::Kind::web:
            return candidate.url;
        case NotificationTarget::Kind::app:
            // A name from a file or the hub is never a path.
            if (!TavioSetup::isAllowedOpener(candidate.name))
                break;
            if (const auto entry = m_services.workspace.application(candidate.name))
                return QUrl::fromLocalFile(*entry);
            break;
        }
    }
    return std::nullopt;
}

// Closing a card settles its notification everywhere: read in the inbox, gone from the stack, and
// cleared from the glance if that shows the same id.
void Notices::dismissToast(const QString& id)
{
    markRead({ id });
    ToastStack cards = m_toasts;
    cards.remove(id);
    setToasts(std::move(cards));
    if (m_glance && m_glance->id == id) {
        setGlance(std::nullopt);
        m_glanceTask.cancel();
    }
    m_links.refreshMood();
}

// The cards go but nothing is marked read. The filter is cleared so that the notch shows the
// notifications of every group they came from.
void Notices::showFoldedToasts()
{
    ToastStack cards = m_toasts;
    cards.removeAll();
    setToasts(std::move(cards));
    setInboxFilter(std::nullopt);
    m_links.openNotch();
}

void Notices::markAllRead(std::optional<InboxGroup> group)
{
    Inbox copy = m_inbox;
    if (group)
        copy.markAllRead(*group);
    else
        copy.markAllRead();
    // Storing the inbox also drops the cards of what was just read. The glance on screen is left
    // alone.
    setInbox(std::move(copy));
    m_links.refreshMood();
}
