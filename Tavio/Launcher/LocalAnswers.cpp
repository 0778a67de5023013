/*
 * Answers a launcher question without a turn of the local model: a recognised question from facts
 * gathered on the machine, the hub and the runner, or a quick action from the text it returns.
 * Both entries follow one path: they append the user's turn and an empty reply, take a new token,
 * call startAsk and launch a coroutine. When its result is there, the coroutine finds the reply by
 * id, fills it and calls endAsk with its token. The token is what ties a result to the current
 * question, so a late one cannot overwrite a newer exchange.
 */
#include "Tavio/Launcher/LauncherChat.h"

#include "Base/Calendar.h"
#include "Base/Clock.h"
#include "Hub/HubClient.h"
#include "Platform/CalendarSource.h"
#include "Runner/RunnerClient.h"
#include "Sources/Servers.h"
#include "Summaries/RuddoTiming.h"
#include "Summaries/SummaryQueries.h"
#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Launcher/LauncherState.h"
#include "Tavio/Summaries/MorningModel.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <exception>

using namespace Qt::StringLiterals;

namespace {
Q_LOGGING_CATEGORY(lcLauncher, "fr.vun.tavio.launcher")
} // namespace

HubClient& LauncherChat::hub() const
{
    return m_services.hub;
}

void LauncherChat::answerLocally(const QString& text, const LocalQuestion& question)
{
    // Named before it joins the turns, since its id is all the coroutine keeps to find the empty
    // bubble again.
    const Turn reply(Turn::Role::assistant);
    m_state.setQuery(QString());
    setAskError(std::nullopt);
    setTurns(m_turns + QList<Turn> { Turn(Turn::Role::user, text), reply });
    // The local model's session does not know this exchange: the next question builds another.
    m_localSession.reset();
    setAsking(true);
    // Makes each earlier wait stale: if question 4 is still gathering when this one takes 5, it
    // resumes, compares 4 with 5 and leaves the turns alone.
    const int token = ++m_askToken;
    const QList<TavioNotification> inbox = m_services.assistant.notices().inbox().items;
    const bool servers = Servers::watched(m_services.assistant.notices().sourceConfig());
    // Must come before the coroutine. A QCoro task runs at once up to its first real wait, so a
    // question on tasks, which waits for nothing, reaches endAsk before answerLocal returns.
    startAsk();
    // Awaited nowhere: it ends the question itself, and throws nothing.
    answerLocal(question, inbox, servers, reply.id(), token);
}

// The parameters are values, not references: the coroutine's frame outlives the caller's locals,
// which are gone after the first wait.
QCoro::Task<> LauncherChat::answerLocal(
    LocalQuestion question, QList<TavioNotification> inbox, bool servers, QUuid reply, int token)
{
    const QPointer<LauncherChat> self(this);
    QCoro::Task<LocalFacts> gathering = facts(question, inbox, servers);
    const LocalFacts found = co_await gathering;
    // The pointer is tested first because m_askToken is itself read through this, which may have
    // been destroyed during the wait.
    if (!self || token != m_askToken)
        co_return;
    const LocalAnswer answer
        = localAnswer(question, found, m_services.clock.now(), Calendar::current().zone);
    // Works on the turns as they are now, not as they were when the question was asked. If the
    // reply is no longer among them, nothing is filled but the question still ends.
    QList<Turn> turns = m_turns;
    for (Turn& turn : turns)
        if (turn.id() == reply) {
            turn.text = answer.answer.text;
            turn.buttons = answer.answer.buttons;
            turn.source = label(answer.source);
            break;
        }
    setTurns(turns);
    endAsk(token, false);
}

// Reads only the sources the question needs. A fact left unset means unknown, which differs from
// an empty list or a zero that was really read.
QCoro::Task<LocalFacts> LauncherChat::facts(
    LocalQuestion question, QList<TavioNotification> inbox, bool servers)
{
    // Taken before any wait: they outlive the model, which may go meanwhile.
    HubClient& client = hub();
    CalendarSource* calendar = m_services.calendar;
    RunnerClient* runner = m_services.runner;
    const QDateTime now = m_services.clock.now();
    const Calendar zone = Calendar::current();
    const QDateTime day = zone.startOfDay(now);

    LocalFacts facts;
    switch (question.source) {
    case LocalSource::tasks:
    case LocalSource::late:
        facts.tasks = OdrinTasks::load(OdrinTasks::fileURL());
        break;
    case LocalSource::agenda: {
        // The day is added to the date, not 24 hours to the instant: on a 23-hour day, midnight
        // plus 24 hours would be 01:00 on the next day.
        const QDate date = zone.local(day).date().addDays(question.tomorrow ? 1 : 0);
        if (calendar) {
            QCoro::Task<std::optional<QList<DayEvent>>> reading
                = MorningModel::calendarEvents(*calendar, zone.startOfDay(date));
            facts.agenda = co_await reading;
        }
        // Without full access to the calendar, the hub's events of the day.
        if (!facts.agenda && client.isConnected()) {
            try {
                QCoro::Task<OrbelineHome> asking = client.home();
                const OrbelineHome home = co_await asking;
                // The digest is today's: only its events of the asked day count, and none
                // for tomorrow says nothing about tomorrow.
                const QList<DayEvent> events = eventsOn(home.events, date, zone.zone);
                if (!events.isEmpty() || !question.tomorrow)
                    facts.agenda = events;
            } catch (const std::exception& error) {
                // The agenda stays unknown.
                qCInfo(lcLauncher) << "agenda unread:" << error.what();
            }
        }
        break;
    }
    case LocalSource::ruddo:
        if (runner && runner->hasKeyFile()) {
            QCoro::Task<std::optional<QByteArray>> reading = runner->read(u"runs"_s,
                { { u"since"_s, ruddoSince(day, zone.zone) }, { u"limit"_s, u"100"_s } });
            const std::optional<QByteArray> data = co_await reading;
            // Without data both counts stay unset, so a failed read does not pass for a day with
            // zero runs.
            if (data) {
                const RunCounts counts = runCounts(*data, day, now);
                facts.runsOK = counts.ok;
                facts.runsFailed = counts.failed;
            }
        }
        break;
    case LocalSource::nyra:
        // Comes from the inbox copy, so missed calls are known even when the hub is not connected.
        facts.calls = missedCalls(inbox, day);
        if (client.isConnected()) {
            try {
                QCoro::Task<QList<WaitingMessage>> asking = client.waitingMessages();
                const QList<WaitingMessage> waiting = co_await asking;
                facts.unread = waiting.size();
            } catch (const std::exception& error) {
                // The waiting messages stay unknown.
                qCInfo(lcLauncher) << "waiting messages unread:" << error.what();
            }
            // A try of its own, so that a failure of the waiting messages does not cost the late
            // tickets, nor the reverse.
            try {
                QCoro::Task<QStringList> asking = client.lateTickets();
                const QStringList late = co_await asking;
                facts.lateTickets = late;
            } catch (const std::exception& error) {
                // The late tickets stay unknown.
                qCInfo(lcLauncher) << "late tickets unread:" << error.what();
            }
        }
        break;
    case LocalSource::servers:
        // Left unset when the servers are not watched: an empty list would say that they have no
        // problem.
        if (servers)
            facts.servers = Servers::problems(inbox);
        break;
    }
    co_return facts;
}

// Does nothing while another question is running, so a quick action never replaces a pending
// answer, whereas answerLocally takes over with its new token.
void LauncherChat::quickAnswer(const QString& title, const QString& action)
{
    if (m_asking)
        return;
    const Turn reply(Turn::Role::assistant);
    m_state.setMode(LauncherMode::ask);
    m_state.setQuery(QString());
    setAskError(std::nullopt);
    setTurns(m_turns + QList<Turn> { Turn(Turn::Role::user, title), reply });
    m_localSession.reset();
    setAsking(true);
    const int token = ++m_askToken;
    startAsk();
    // Awaited nowhere: it ends the question itself, and throws nothing.
    answerQuick(action, reply.id(), token);
}

QCoro::Task<> LauncherChat::answerQuick(QString action, QUuid reply, int token)
{
    const QPointer<LauncherChat> self(this);
    QCoro::Task<QString> running = m_run(action, {});
    const QString text = co_await running;
    // A newer question or a reset drops the result.
    if (!self || token != m_askToken)
        co_return;
    QList<Turn> turns = m_turns;
    for (Turn& turn : turns)
        if (turn.id() == reply) {
            turn.text = text;
            break;
        }
    setTurns(turns);
    endAsk(token, false);
}
