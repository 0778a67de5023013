// When the user can be interrupted: focus periods, during which only urgent notices pass, calls
// and meeting holds, during which notifications are filed but not presented, and the summary
// glances, announced only to a user who is free to look.
#include "Tavio/Assistant/Availability.h"

#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Platform/Microphone.h"
#include "Summaries/DayEnd.h"
#include "Summaries/HoursText.h"
#include "Summaries/Morning.h"
#include "Tavio/Assistant/Notices.h"
#include "Tavio/Support/Publish.h"

#include <QTimeZone>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The end of a focus period kept in the defaults: a number of seconds since 1970, else none.
Concentration restoredConcentration(const Defaults& defaults)
{
    const QVariant stored = defaults.value(QString(Concentration::untilKey));
    const auto type = stored.typeId();
    if (type != QMetaType::Double && type != QMetaType::LongLong && type != QMetaType::Int)
        return {};
    return Concentration { QDateTime::fromMSecsSinceEpoch(
        qint64(stored.toDouble() * 1000), QTimeZone::utc()) };
}

} // namespace

Availability::Availability(
    AvailabilityServices services, Scheduler& scheduler, Notices& notices, AvailabilityLinks links)
    : m_services(std::move(services))
    , m_notices(notices)
    , m_links(std::move(links))
    , m_concentrationTask(scheduler)
{
    m_concentration = restoredConcentration(m_services.defaults);
    // The microphone, for the life of the process.
    m_callTimer.setInterval(microphoneMs);
    connect(&m_callTimer, &QTimer::timeout, this, &Availability::sampleMicrophone);
    m_callTimer.start();
}

QDateTime Availability::now() const
{
    return m_services.clock.now();
}

bool Availability::concentrating() const
{
    return m_concentration.isOn(now());
}

void Availability::startConcentration(int minutes)
{
    Concentration period = m_concentration;
    period.start(minutes, now());
    publish(this, m_concentration, period, &Availability::concentrationChanged);
    m_services.defaults.set(
        QString(Concentration::untilKey), double(period.until->toMSecsSinceEpoch()) / 1000.0);
    ToastStack cards = m_notices.toasts();
    cards.removeAll(
        [](const ToastStack::Card& card) { return card.item.level < Level::interrupt; });
    m_notices.setToasts(std::move(cards));
    armConcentration();
}

void Availability::armConcentration()
{
    m_concentrationTask.cancel();
    if (!m_concentration.until)
        return;
    const QDateTime moment = now();
    // One that ended while the application was not running goes without a word.
    if (*m_concentration.until <= moment) {
        stopConcentration();
        return;
    }
    // Looked at again each minute at most: a timer stops in a suspend.
    const qint64 wait = std::min(moment.msecsTo(*m_concentration.until), concentrationAimMs);
    m_concentrationTask.start(wait, [this] {
        if (!m_concentration.until)
            return;
        if (m_concentration.isOn(now())) {
            armConcentration();
            return;
        }
        // The end reached is told like an early stop.
        publish(this, m_concentration, Concentration {}, &Availability::concentrationChanged);
        m_services.defaults.remove(QString(Concentration::untilKey));
        concentrationEnded();
    });
}

void Availability::stopConcentration()
{
    const bool running = m_concentration.isOn(now());
    publish(this, m_concentration, Concentration {}, &Availability::concentrationChanged);
    m_services.defaults.remove(QString(Concentration::untilKey));
    m_concentrationTask.cancel();
    if (running)
        concentrationEnded();
}

void Availability::concentrationEnded()
{
    const int waiting = m_notices.inbox().unreadCount(m_services.clock);
    const QString body = waiting == 0 ? u"Rien ne t’attend."_s
        : waiting == 1                ? u"1 notification t’attend."_s
                       : QString::number(waiting) + u" notifications t’attendent."_s;
    showSummaryGlance(u"tavio:concentration-"_s, u"Concentration finie"_s, body);
    m_links.checkOdrinReminders();
    m_links.moneyCheck();
}

bool Availability::summaryHeld() const
{
    return concentrating() || m_call.holding(now()) || m_notices.isQuietHour();
}

void Availability::showSummaryGlance(
    const QString& prefix, const QString& title, const QString& body)
{
    const QDateTime moment = now();
    m_notices.show(TavioNotification { prefix + QString::number(moment.toSecsSinceEpoch()),
                       u"Tavio"_s, std::nullopt, title, body, Level::glance, std::nullopt, moment },
        false, std::nullopt, false);
}

void Availability::dayEndReady(const DayEnd& summary)
{
    if (summaryHeld())
        return;
    const double total = summary.totalSeconds();
    showSummaryGlance(u"tavio:dayend-"_s, u"Fin de journée"_s,
        total > 0 ? hoursText(total) + u" aujourd’hui"_s : u"Ton résumé est prêt"_s);
}

void Availability::morningReady(const Morning& summary)
{
    if (summaryHeld())
        return;
    // A source that could not be read is no empty morning: its note is on the card.
    const bool nothing = summary.isEmpty() && summary.notes.isEmpty();
    showSummaryGlance(u"tavio:morning-"_s, u"Résumé du matin"_s,
        nothing ? u"Rien ne t’attend ce matin"_s : u"Ta journée et ta nuit en un coup d’œil"_s);
}

void Availability::moneyReady(qint64 quotes, qint64 invoices)
{
    if (summaryHeld())
        return;
    QStringList parts;
    if (quotes == 1)
        parts.append(u"1 devis sans réponse"_s);
    else if (quotes > 1)
        parts.append(QString::number(quotes) + u" devis sans réponse"_s);
    if (invoices == 1)
        parts.append(u"1 facture en retard"_s);
    else if (invoices > 1)
        parts.append(QString::number(invoices) + u" factures en retard"_s);
    showSummaryGlance(u"tavio:money-"_s, u"Devis et factures"_s, parts.join(u" · "_s));
}

void Availability::openDayEnd()
{
    m_notices.setGlance(std::nullopt);
    m_notices.cancelGlanceExpiry();
    m_notices.setInboxFilter(std::nullopt);
    m_links.openNotch();
}

void Availability::holdDuringCall(const TavioNotification& notification)
{
    if (notification.level == Level::muted)
        return;
    CallHold hold = m_call;
    hold.hold(notification.id, notification.level == Level::interrupt);
    publish(this, m_call, std::move(hold), &Availability::callChanged);
    m_links.refreshMood();
}

void Availability::sampleMicrophone()
{
    // Any stored value but a boolean false counts as the default, true.
    const QVariant duringCalls = m_services.defaults.value(u"quiet.duringCalls"_s);
    const bool detect = duringCalls.typeId() != QMetaType::Bool || duringCalls.toBool();
    // The assistant's own listening is no call.
    const bool busy
        = detect && !m_links.listening() && m_services.microphone && m_services.microphone->inUse();
    // A hold whose date has passed but which is not dropped yet counts as running here.
    const bool wasHolding = m_call.inCall || m_call.manualUntil.has_value();
    CallHold call = m_call;
    call.sample(busy);
    if (call.manualUntil && *call.manualUntil <= now())
        call.stopManual();
    publish(this, m_call, std::move(call), &Availability::callChanged);
    holdChanged(wasHolding);
}

void Availability::holdChanged(bool wasHolding)
{
    const bool holding = m_call.holding(now());
    if (holding == wasHolding)
        return;
    if (holding) {
        ToastStack cards = m_notices.toasts();
        cards.removeAll();
        m_notices.setToasts(std::move(cards));
        // An agent's ask stays: the notch is the only place to answer it.
        if (!m_notices.glance() || !m_notices.glance()->id.startsWith(NotificationIds::mcp)) {
            m_notices.setGlance(std::nullopt);
            m_notices.cancelGlanceExpiry();
        }
    } else {
        callEnded();
    }
    m_links.refreshMood();
}

void Availability::startMeetingHold(std::optional<int> minutes)
{
    const QDateTime moment = now();
    const bool wasHolding = m_call.holding(moment);
    const QDateTime until = minutes ? moment.addSecs(qint64(*minutes) * 60) : untilStopped();
    CallHold call = m_call;
    call.startManual(until, moment);
    publish(this, m_call, std::move(call), &Availability::callChanged);
    holdChanged(wasHolding);
}

void Availability::stopMeetingHold()
{
    const bool wasHolding = m_call.holding(now());
    CallHold call = m_call;
    call.stopManual();
    publish(this, m_call, std::move(call), &Availability::callChanged);
    holdChanged(wasHolding);
}

QDateTime Availability::untilStopped()
{
    return QDateTime(QDate(4001, 1, 1), QTime(0, 0), QTimeZone::utc());
}

void Availability::callEnded()
{
    // The last interrupt held is shown again while it is still unread; else the count.
    std::optional<TavioNotification> replay;
    if (m_call.heldInterrupt && m_notices.inbox().unread.contains(*m_call.heldInterrupt)) {
        const auto found
            = std::find_if(m_notices.inbox().items.cbegin(), m_notices.inbox().items.cend(),
                [&](const TavioNotification& item) { return item.id == *m_call.heldInterrupt; });
        if (found != m_notices.inbox().items.cend())
            replay = *found;
    }
    const std::optional<QString> summary = m_call.summary();
    CallHold call = m_call;
    call.clear();
    publish(this, m_call, std::move(call), &Availability::callChanged);

    if (replay) {
        m_notices.show(*replay, true, std::nullopt, false);
    } else if (summary) {
        const QDateTime moment = now();
        m_notices.show(
            TavioNotification { u"tavio:call-"_s + QString::number(moment.toSecsSinceEpoch()),
                u"Tavio"_s, std::nullopt, u"Notifications en attente"_s, *summary, Level::glance,
                std::nullopt, moment },
            false, std::nullopt, false);
    }
    m_links.checkOdrinReminders();
}
