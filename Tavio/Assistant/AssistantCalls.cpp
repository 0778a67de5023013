// Calls and meeting holds: while the microphone runs, or a hold set from the menu lasts,
// notifications are filed but not presented, and the hold's end tells what waited.
#include "Tavio/Assistant/Assistant.h"

#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Platform/Microphone.h"

#include <QTimeZone>

#include <algorithm>

using namespace Qt::StringLiterals;

void Assistant::holdDuringCall(const TavioNotification& notification)
{
    if (notification.level == Level::muted)
        return;
    CallHold hold = m_call;
    hold.hold(notification.id, notification.level == Level::interrupt);
    publish(m_call, std::move(hold), &Assistant::callChanged);
    refreshMood();
}

void Assistant::sampleMicrophone()
{
    // Any stored value but a boolean false counts as the default, true.
    const QVariant duringCalls = m_services.defaults.value(u"quiet.duringCalls"_s);
    const bool detect = duringCalls.typeId() != QMetaType::Bool || duringCalls.toBool();
    // The assistant's own listening is no call.
    const bool busy
        = detect && !m_listening && m_services.microphone && m_services.microphone->inUse();
    // A hold whose date has passed but which is not dropped yet counts as running here.
    const bool wasHolding = m_call.inCall || m_call.manualUntil.has_value();
    CallHold call = m_call;
    call.sample(busy);
    if (call.manualUntil && *call.manualUntil <= now())
        call.stopManual();
    publish(m_call, std::move(call), &Assistant::callChanged);
    holdChanged(wasHolding);
}

void Assistant::holdChanged(bool wasHolding)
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
    refreshMood();
}

void Assistant::startMeetingHold(std::optional<int> minutes)
{
    const QDateTime moment = now();
    const bool wasHolding = m_call.holding(moment);
    const QDateTime until = minutes ? moment.addSecs(qint64(*minutes) * 60) : untilStopped();
    CallHold call = m_call;
    call.startManual(until, moment);
    publish(m_call, std::move(call), &Assistant::callChanged);
    holdChanged(wasHolding);
}

void Assistant::stopMeetingHold()
{
    const bool wasHolding = m_call.holding(now());
    CallHold call = m_call;
    call.stopManual();
    publish(m_call, std::move(call), &Assistant::callChanged);
    holdChanged(wasHolding);
}

QDateTime Assistant::untilStopped()
{
    return QDateTime(QDate(4001, 1, 1), QTime(0, 0), QTimeZone::utc());
}

void Assistant::callEnded()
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
    publish(m_call, std::move(call), &Assistant::callChanged);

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
    checkOdrinReminders();
}
