#include "Tavio/Launcher/LauncherModel.h"

#include "Base/Calendar.h"
#include "Base/Clock.h"
#include "Hub/HubClient.h"
#include "Notifications/ZulkApproval.h"
#include "Platform/CalendarSource.h"
#include "Sources/Servers.h"
#include "Summaries/RuddoTiming.h"
#include "Summaries/SummaryQueries.h"
#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Summaries/DayEndModel.h"
#include "Tavio/Summaries/MorningModel.h"

#include <QFileInfo>

#include <exception>

using namespace Qt::StringLiterals;

void LauncherModel::answerLocally(const QString& text, const LocalQuestion& question)
{
    const Turn reply(Turn::Role::assistant);
    setQuery(QString());
    setAskError(std::nullopt);
    setTurns(m_turns + QList<Turn> { Turn(Turn::Role::user, text), reply });
    // The local model's session does not know this exchange: the next question builds another.
    m_localSession.reset();
    setAsking(true);
    const int token = ++m_askToken;
    const QList<TavioNotification> inbox = m_services.assistant.notices().inbox().items;
    const bool servers = Servers::watched(m_services.assistant.notices().sourceConfig());
    startAsk();
    // Awaited nowhere: it ends the question itself, and throws nothing.
    answerLocal(question, inbox, servers, reply.id(), token);
}

QCoro::Task<> LauncherModel::answerLocal(
    LocalQuestion question, QList<TavioNotification> inbox, bool servers, QUuid reply, int token)
{
    const QPointer<LauncherModel> self(this);
    QCoro::Task<LocalFacts> gathering = facts(question, inbox, servers);
    const LocalFacts found = co_await gathering;
    if (!self || token != m_askToken)
        co_return;
    const LocalAnswer answer
        = localAnswer(question, found, m_services.clock.now(), Calendar::current().zone);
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

QCoro::Task<LocalFacts> LauncherModel::facts(
    LocalQuestion question, QList<TavioNotification> inbox, bool servers)
{
    // Taken before any wait: they outlive the model, which may go meanwhile.
    HubClient& client = hub();
    CalendarSource* calendar = m_services.calendar;
    DayEndModel* runner = m_services.runner;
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
        const QDate date = zone.local(day).date().addDays(question.tomorrow ? 1 : 0);
        if (calendar && calendar->access() == CalendarSource::Access::fullAccess) {
            QCoro::Task<QList<DayEvent>> reading
                = MorningModel::calendarEvents(*calendar, zone.startOfDay(date));
            facts.agenda = co_await reading;
        } else if (client.isConnected()) {
            try {
                QCoro::Task<OrbelineHome> asking = client.home();
                const OrbelineHome home = co_await asking;
                // The digest is today's: only its events of the asked day count, and none
                // for tomorrow says nothing about tomorrow.
                const QList<DayEvent> events = eventsOn(home.events, date, zone.zone);
                if (!events.isEmpty() || !question.tomorrow)
                    facts.agenda = events;
            } catch (const std::exception&) {
                // unknown
            }
        }
        break;
    }
    case LocalSource::ruddo:
        if (runner && QFileInfo::exists(ZulkApproval::keyPath())) {
            QCoro::Task<std::optional<QByteArray>> reading = runner->ruddo(u"runs"_s,
                { { u"since"_s, ruddoSince(day, zone.zone) }, { u"limit"_s, u"100"_s } });
            const std::optional<QByteArray> data = co_await reading;
            if (data) {
                const RunCounts counts = runCounts(*data, day, now);
                facts.runsOK = counts.ok;
                facts.runsFailed = counts.failed;
            }
        }
        break;
    case LocalSource::nyra:
        facts.calls = missedCalls(inbox, day);
        if (client.isConnected()) {
            try {
                QCoro::Task<QList<WaitingMessage>> asking = client.waitingMessages();
                const QList<WaitingMessage> waiting = co_await asking;
                facts.unread = waiting.size();
            } catch (const std::exception&) {
                // unknown
            }
            try {
                QCoro::Task<QStringList> asking = client.lateTickets();
                const QStringList late = co_await asking;
                facts.lateTickets = late;
            } catch (const std::exception&) {
                // unknown
            }
        }
        break;
    case LocalSource::servers:
        if (servers)
            facts.servers = Servers::problems(inbox);
        break;
    }
    co_return facts;
}
