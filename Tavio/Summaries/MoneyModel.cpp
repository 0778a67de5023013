/*
 * Reads quotes and invoices from the hub, keeps the result for the card and announces it to the
 * assistant when asked. The automatic path goes from the checks to the stored mark, then to the
 * reading, and publishes once both lists are settled. Failed reads become notes beside the alerts,
 * so one list can be shown while the other is missing.
 */
#include "Tavio/Summaries/MoneyModel.h"

#include "Base/Calendar.h"
#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Family/MoneyAnswers.h"
#include "Family/OrbelineErrors.h"
#include "Hub/HubClient.h"
#include "Hub/HubFailure.h"
#include "Summaries/Morning.h"
#include "Tavio/Assistant/Assistant.h"

#include <QLoggingCategory>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {
Q_LOGGING_CATEGORY(lcSummaries, "fr.vun.tavio.summaries")
} // namespace

MoneyModel::MoneyModel(Clock& clock, Defaults& defaults, HubClient& hub, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_defaults(defaults)
    , m_hub(hub)
{
}

// Only the alerts go: the notes and the stored time of the last run stay, so closing does not make
// a new run due.
void MoneyModel::close()
{
    if (!m_alerts)
        return;
    m_alerts.reset();
    Q_EMIT alertsChanged();
}

void MoneyModel::publish(std::optional<Alerts> alerts, QStringList notes)
{
    // The notes are set first, so that whoever redraws on the alerts signal already finds the
    // matching notes.
    m_notes = std::move(notes);
    Q_EMIT notesChanged();
    m_alerts = std::move(alerts);
    Q_EMIT alertsChanged();
}

void MoneyModel::say(const QString& note)
{
    if (m_notes.contains(note))
        return;
    m_notes.append(note);
    Q_EMIT notesChanged();
}

void MoneyModel::check(Assistant& assistant)
{
    std::optional<QDateTime> last;
    // Stored as seconds since the epoch and read back in milliseconds: 1.5 becomes 1500.
    if (const std::optional<double> seconds = m_defaults.number(MoneyAlerts::lastKey))
        last = QDateTime::fromMSecsSinceEpoch(qint64(*seconds * 1000), QTimeZone::utc());
    if (m_loading)
        return;
    const QDateTime now = m_clock.now();
    const std::optional<QDateTime>& until = assistant.availability().concentration().until;
    // Only an end still in the future holds the check back; at the exact end time it goes on. This
    // return and the next leave the day unmarked, so a later check can still run.
    if (until && *until > now)
        return;
    if (!m_hub.isConnected())
        return;
    // A setting that was never stored counts as off.
    const MorningSchedule schedule { m_defaults.boolean(MoneyAlerts::onKey).value_or(false) };
    if (!schedule.isDue(now, last, Calendar::current().zone))
        return;
    // Marked before any request, so that a run whose reads fail still counts as today's.
    m_defaults.set(MoneyAlerts::lastKey, double(now.toMSecsSinceEpoch()) / 1000.0);
    QCoro::connect(show(assistant, true), this, [] {});
}

QCoro::Task<> MoneyModel::show(Assistant& assistant, bool glance)
{
    // The assistant may be destroyed while the hub is read; the result is then published but not
    // announced.
    QPointer<Assistant> guard(&assistant);
    m_loading = true;
    const Reading reading = co_await read(m_hub, m_defaults, m_clock.now());
    m_loading = false;
    if (m_notes != reading.notes) {
        m_notes = reading.notes;
        Q_EMIT notesChanged();
    }
    // Without the glance, an empty reading is kept as present but empty alerts, so the card stays
    // and says there is nothing to do.
    const bool empty = reading.alerts.quotes.isEmpty() && reading.alerts.invoices.isEmpty();
    // An announced run that found nothing hides the card, unless its notes say a read failed:
    // then the card stays, unannounced, so that the failure is seen.
    if (glance && empty && reading.notes.isEmpty())
        m_alerts.reset();
    else
        m_alerts = reading.alerts;
    Q_EMIT alertsChanged();
    if (glance && !empty && guard)
        guard->availability().moneyReady(
            reading.alerts.quotes.size(), reading.alerts.invoices.size());
}

QCoro::Task<MoneyModel::Reading> MoneyModel::read(HubClient& hub, Defaults& defaults, QDateTime now)
{
    const int waitDays = MoneyAlerts::waitDays(defaults);
    Reading reading;
    try {
        const QByteArray documents = co_await hub.documents();
        reading.alerts.quotes = quotesWithoutAnswer(documents, waitDays, now);
    } catch (const HubFailure& failure) {
        // A 401 asks for a new connection, while 403 and 404 leave the list empty without a note.
        // Other statuses give a note: a 500 with no description reads "Orbeline ne répond pas (pas
        // de devis)".
        if (failure.status() == 401)
            reading.notes.append(OrbelineErrors::reconnect());
        else if (failure.status() != 403 && failure.status() != 404) {
            const QString said = failure.description();
            reading.notes.append(
                (said.isEmpty() ? u"Orbeline ne répond pas"_s : said) + u" (pas de devis)"_s);
        }
    } catch (const std::exception&) {
        reading.notes.append(u"Orbeline ne répond pas : pas de devis."_s);
    }

    // The invoices' contacts; the read cache answers when the first read succeeded.
    std::optional<QByteArray> documents;
    // Read apart from the quotes, so a failure here is only logged and leaves the documents absent
    // for the invoices.
    try {
        documents = co_await hub.documents();
    } catch (const std::exception& error) {
        // The invoices are listed without their contacts.
        qCInfo(lcSummaries) << "money: documents unread:" << error.what();
    }

    try {
        const QJsonObject figures = co_await hub.figures();
        reading.alerts.invoices = invoicesPastDue(figures, documents);
    } catch (const HubFailure& failure) {
        // Unlike for the quotes, a 403 is explained here, because access to the figures depends on
        // the user's role; a 404 stays silent.
        if (failure.status() == 403)
            reading.notes.append(
                u"Les factures en retard sont réservées aux associés dans Orbeline."_s);
        else if (failure.status() != 404)
            reading.notes.append(u"Orbeline ne répond pas : pas de factures."_s);
    } catch (const std::exception&) {
        reading.notes.append(u"Orbeline ne répond pas : pas de factures."_s);
    }
    co_return reading;
}
