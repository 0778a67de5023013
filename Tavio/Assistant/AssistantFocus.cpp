// Focus periods and the summary glances: while a period runs only urgent notices pass, and the
// summaries are announced only to a user who is free to look.
#include "Tavio/Assistant/Assistant.h"

#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Summaries/HoursText.h"
#include "Tavio/Summaries/DailySummaries.h"

#include <algorithm>

using namespace Qt::StringLiterals;

// A new period replaces a running one: the state, the stored end and the delay are each
// overwritten.
void Assistant::startConcentration(int minutes)
{
    // Changed on a copy, so that publish() can compare it with the stored period and signal the
    // difference.
    Concentration period = m_concentration;
    period.start(minutes, now());
    publish(m_concentration, period, &Assistant::concentrationChanged);
    // Stored as seconds with a fraction, keeping the milliseconds: 1500 ms becomes 1.5.
    m_services.defaults.set(
        QString(Concentration::untilKey), double(period.until->toMSecsSinceEpoch()) / 1000.0);
    ToastStack cards = m_notices.toasts();
    // Only the cards go; the inbox is left alone, so the notifications still count when the period
    // ends.
    cards.removeAll(
        [](const ToastStack::Card& card) { return card.item.level < Level::interrupt; });
    m_notices.setToasts(std::move(cards));
    armConcentration();
}

void Assistant::armConcentration()
{
    m_concentrationTask.cancel();
    if (!m_concentration.until)
        return;
    // Read once, so the test and the wait below agree and the wait is above zero.
    const QDateTime moment = now();
    // One that ended while the application was not running goes without a word.
    if (*m_concentration.until <= moment) {
        // The end has passed, so stopConcentration() finds nothing running and only clears the
        // state and the stored key.
        stopConcentration();
        return;
    }
    // Looked at again each minute at most: a timer stops in a suspend.
    const qint64 wait = std::min(moment.msecsTo(*m_concentration.until), concentrationAimMs);
    // With 150 seconds left the waits are 60, 60 and 30 seconds, each worked out afresh from the
    // clock.
    m_concentrationTask.start(wait, [this] {
        if (!m_concentration.until)
            return;
        if (m_concentration.isOn(now())) {
            armConcentration();
            return;
        }
        // The end reached is told like an early stop.
        publish(m_concentration, Concentration {}, &Assistant::concentrationChanged);
        // Not done through stopConcentration(), which would find the period already over and skip
        // the announcement.
        m_services.defaults.remove(QString(Concentration::untilKey));
        concentrationEnded();
    });
}

void Assistant::stopConcentration()
{
    // Read before the period is cleared, as afterwards it would be false every time.
    const bool running = m_concentration.isOn(now());
    publish(m_concentration, Concentration {}, &Assistant::concentrationChanged);
    m_services.defaults.remove(QString(Concentration::untilKey));
    m_concentrationTask.cancel();
    if (running)
        concentrationEnded();
}

// Both callers clear the period first. Otherwise summaryHeld() would still hold back what the
// money check has to announce.
void Assistant::concentrationEnded()
{
    const int waiting = m_notices.inbox().unreadCount(m_services.clock);
    const QString body = waiting == 0 ? u"Rien ne t’attend."_s
        : waiting == 1                ? u"1 notification t’attend."_s
                       : QString::number(waiting) + u" notifications t’attendent."_s;
    showSummaryGlance(u"tavio:concentration-"_s, u"Concentration finie"_s, body);
    checkOdrinReminders();
    if (m_services.summaries)
        m_services.summaries->moneyCheck(*this);
}

// Asked by the day-end, morning and money announcements; the end of a period is shown without it.
bool Assistant::summaryHeld() const
{
    return concentrating() || m_call.holding(now()) || m_notices.isQuietHour();
}

void Assistant::showSummaryGlance(const QString& prefix, const QString& title, const QString& body)
{
    // One moment serves both the id and the date. The id counts in seconds, so two glances with
    // the same prefix within a second share it.
    const QDateTime moment = now();
    m_notices.show(TavioNotification { prefix + QString::number(moment.toSecsSinceEpoch()),
                       u"Tavio"_s, std::nullopt, title, body, Level::glance, std::nullopt, moment },
        false, std::nullopt, false);
}

void Assistant::dayEndReady(const DayEnd& summary)
{
    // A held summary is dropped here, not queued for later.
    if (summaryHeld())
        return;
    const double total = summary.totalSeconds();
    showSummaryGlance(u"tavio:dayend-"_s, u"Fin de journée"_s,
        total > 0 ? hoursText(total) + u" aujourd’hui"_s : u"Ton résumé est prêt"_s);
}

void Assistant::morningReady(const Morning& summary)
{
    if (summaryHeld())
        return;
    showSummaryGlance(u"tavio:morning-"_s, u"Résumé du matin"_s,
        summary.isEmpty() ? u"Rien ne t’attend ce matin"_s
                          : u"Ta journée et ta nuit en un coup d’œil"_s);
}

void Assistant::moneyReady(qint64 quotes, qint64 invoices)
{
    if (summaryHeld())
        return;
    // A count of zero adds no part: 2 quotes and 1 invoice give "2 devis sans réponse · 1 facture
    // en retard", 2 quotes alone just the first half.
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

// Opens at once, without the pointer's delay, and clears the inbox filter so that no earlier
// choice narrows what is listed.
void Assistant::openDayEnd()
{
    m_notices.setGlance(std::nullopt);
    m_notices.cancelGlanceExpiry();
    m_notices.setInboxFilter(std::nullopt);
    // A closing still pending from the pointer would shut the notch again.
    m_hoverTask.cancel();
    setExpanded(true);
}
