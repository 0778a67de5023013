// Notification intake and presentation: quiet time, filing, the call hold, the glance, the
// sounds, the spoken announcement, the toast cards and the face.
#include "Tavio/Assistant/Assistant.h"

#include "Base/Calendar.h"
#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Base/Uuid.h"
#include "Notifications/QuietHours.h"
#include "Tavio/Assistant/AssistantVoice.h"
#include "Tavio/Assistant/FocusMode.h"
#include "Tavio/Assistant/Sounds.h"

#include <QUuid>

using namespace Qt::StringLiterals;

// Takes a notification from filing to presentation and derives the face from the result. receive()
// files it in the inbox, and then either a call hold keeps it back or its level decides on glance,
// sound and speech, with a toast card as a separate choice. show() sets the glance and its expiry
// timer, armToasts() re-arms itself for the next card to expire, and refreshMood() reads the state
// the others leave, so it runs after their changes. The inbox and the toast stack are changed on a
// copy, which is then handed to a setter.
int Assistant::hourOf(const QDateTime& moment)
{
    return Calendar::current().local(moment).time().hour();
}

bool Assistant::isQuietHour() const
{
    // Only the whole local hour counts: at 22:59 the value tested is 22.
    return QuietHours::from(m_services.defaults).contains(hourOf(now()));
}

bool Assistant::quiet() const
{
    if (isQuietHour())
        return true;
    // Any stored value but a boolean false counts as the default, true.
    const QVariant duringTimer = m_services.defaults.value(u"quiet.duringTimer"_s);
    const bool timerQuiets = duringTimer.typeId() != QMetaType::Bool || duringTimer.toBool();
    // A paused session still counts, since only its existence is tested.
    if (timerQuiets && m_tracker.session())
        return true;
    if (concentrating())
        return true;
    return m_call.holding(now());
}

void Assistant::receive(const TavioNotification& notification)
{
    const bool isQuiet = quiet();
    Inbox copy = m_inbox;
    const std::optional<TavioNotification> filed
        = copy.add(notification, m_rules, isQuiet, hourOf(now()));
    // Stored before the test below, so whatever add() did to the copy is kept even when it returns
    // nothing to present.
    setInbox(std::move(copy));
    if (!filed)
        return;

    // From here the call hold replaces the whole presentation: no glance, sound, speech or card,
    // even for an interrupt.
    if (m_call.holding(now())) {
        holdDuringCall(*filed);
        return;
    }

    bool replaced = false;
    // A new version of the glance on screen updates it in place. Passing true for replacing skips
    // the guard in show(), so an interrupt can give way to its own lesser update, which then
    // expires like a normal glance. The update is neither folded nor sounded.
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
        // Spoken as source and title, such as "Test : vun-mail ne répond plus". Without a stored
        // setting nothing is spoken.
        if (m_services.defaults.boolean(u"voice.announce"_s).value_or(false) && !quietHour
            && m_services.voice)
            m_services.voice->say(filed->source + u" : "_s + filed->title);
        break;
    case Level::glance:
        if (!replaced) {
            // The folded glance may stand for several notifications; its members are kept so that
            // dismissGlance() can mark them all read.
            const GlanceFolder::Folded folded = m_folder.fold(*filed, now());
            show(folded.glance, false, folded.members, false);
            if (!quietHour)
                playLevelSound(u"sound.glance"_s);
        }
        break;
    case Level::dot:
        if (!quietHour && !concentrating() && !replaced)
            playLevelSound(u"sound.dot"_s);
        break;
    case Level::muted:
        break;
    }

    const ToastSettings settings = ToastSettings::from(m_services.defaults);
    const bool focus = FocusMode::isOn(m_services.focus);
    const bool carded = std::any_of(m_toasts.cards.cbegin(), m_toasts.cards.cend(),
        [&](const ToastStack::Card& card) { return card.id() == filed->id; });
    // A notification that already has a card is pushed without asking admits(), so the card
    // follows its updates even when a new one would be turned away.
    if (carded
        || ToastStack::admits(*filed, settings, focus, m_asks.count() > 0, concentrating())) {
        ToastStack cards = m_toasts;
        cards.push(*filed, settings.seconds, now());
        setToasts(std::move(cards));
        armToasts();
    }
    refreshMood();
}

void Assistant::playLevelSound(const QString& key)
{
    if (m_services.defaults.boolean(u"sound.muted"_s).value_or(false))
        return;
    m_services.sounds.play(m_services.defaults.string(key).value_or(QString()));
}

// Changes the glance alone. The expiry timer and m_glanceMembers stay as they are, so a caller
// that clears the glance must cancel the timer or rely on the id check in show().
void Assistant::setGlance(std::optional<TavioNotification> glance)
{
    publish(m_glance, std::move(glance), &Assistant::glanceChanged);
}

void Assistant::show(const TavioNotification& notification, bool sticky,
    const std::optional<QStringList>& members, bool replacing)
{
    if (!replacing && m_glance && m_glance->level == Level::interrupt) {
        // An interrupt on screen stays over anything lesser, and an approval over anything.
        if (notification.level <= Level::glance)
            return;
        if (m_glance->id.startsWith(NotificationIds::mcp))
            return;
    }
    setGlance(notification);
    m_glanceMembers = members.value_or(QStringList { notification.id });
    // Without this, the timer of an earlier glance with the same id would pass the id check and
    // clear the new one too soon.
    m_glanceTask.cancel();
    if (sticky)
        return;
    m_glanceTask.start(glanceMs, [this, id = notification.id] {
        if (!m_glance || m_glance->id != id)
            return;
        setGlance(std::nullopt);
        refreshMood();
    });
}

void Assistant::inform(const QString& title, const QString& body, bool evenWhenQuiet)
{
    const TavioNotification message { u"tavio:"_s + Uuid::text(QUuid::createUuid()), u"Tavio"_s,
        std::nullopt, title, body, Level::glance, std::nullopt, now() };
    // The forced path files with empty rules and as not quiet, then calls show() directly, so it
    // passes by the call hold, the sounds and the cards.
    if (!evenWhenQuiet) {
        receive(message);
    } else {
        Inbox copy = m_inbox;
        const std::optional<TavioNotification> filed = copy.add(message, {}, false, hourOf(now()));
        if (filed) {
            setInbox(std::move(copy));
            show(*filed, false, std::nullopt, false);
            refreshMood();
        } else {
            receive(message);
        }
    }
    // The assistant's own messages stay in the inbox, read.
    markRead({ message.id });
}

// Goes through receive(), so quiet time, a call hold and the settings act on a test as on a real
// notification. The fresh id keeps one test from replacing another.
void Assistant::sendTest(Level level)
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

void Assistant::armToasts()
{
    m_toastTask.cancel();
    // While the pointer is over the cards nothing expires, and no timer runs until this is called
    // again.
    if (m_toastHovering)
        return;
    ToastStack cards = m_toasts;
    const std::optional<QDateTime> next = cards.expire(now());
    setToasts(std::move(cards));
    if (!next)
        return;
    // The minimum keeps a date already reached from giving a zero or negative wait.
    const qint64 wait = std::max(toastMinimumMs, now().msecsTo(*next));
    m_toastTask.start(wait, [this] { armToasts(); });
}

void Assistant::refreshMood()
{
    Mood next;
    // The first match wins: an interrupt on the glance shows alert even while a session is being
    // recorded.
    if (m_preview)
        next = *m_preview;
    else if (m_listening)
        next = Mood::listen;
    else if (m_glance && m_glance->level == Level::interrupt)
        next = Mood::alert;
    else if (m_call.heldInterrupt)
        next = Mood::alert;
    else if (m_activity)
        next = *m_activity;
    else if (!m_tracker.session())
        next = now() < m_happyUntil ? Mood::happy : isQuietHour() ? Mood::sleep : Mood::idle;
    else
        next = m_tracker.isPaused() ? Mood::sleep : Mood::rec;
    setMood(next);
}

void Assistant::markRead(const QStringList& ids)
{
    Inbox copy = m_inbox;
    copy.markRead(ids);
    setInbox(std::move(copy));
}
