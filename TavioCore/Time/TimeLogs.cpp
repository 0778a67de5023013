#include "Time/TimeLogs.h"

#include "Base/Failure.h"
#include "Runner/RunnerClient.h"
#include "Time/TimeReport.h"

#include <QLoggingCategory>
#include <QSet>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcTime, "fr.vun.tavio.time")

// Shared with the pass under way, which may outlive its owner.
struct TimeLogs::State {
    RunnerClient& runner;
    SessionStore store;
    bool alive = true;
    bool sending = false;
    bool saveFailureReported = false;
    QSet<qint64> accepted; // starts (ms since 1970) of the logs the runner took
    QSet<qint64> unmarked; // of those, the ones not yet marked in the file
};

TimeLogs::TimeLogs(RunnerClient& runner, SessionStore store)
    : m_state(
        std::make_shared<State>(State { runner, std::move(store), true, false, false, {}, {} }))
{
}

TimeLogs::~TimeLogs()
{
    m_state->alive = false;
}

bool TimeLogs::isSending() const
{
    return m_state->sending;
}

QCoro::Task<std::optional<TimeLogs::Pass>> TimeLogs::sendPending()
{
    if (m_state->sending)
        co_return std::nullopt;
    QCoro::Task<std::optional<Pass>> running = run(m_state);
    co_return co_await running;
}

QCoro::Task<std::optional<TimeLogs::Pass>> TimeLogs::run(std::shared_ptr<State> state)
{
    state->sending = true;
    Pass pass;
    QList<Session> queue;
    try {
        for (const Session& session : state->store.loadAll())
            if (!session.sentToRuddo.value_or(false)
                && !state->accepted.contains(session.start.toMSecsSinceEpoch()))
                queue.append(session);
    } catch (const Failure& failure) {
        // An unreadable file is left for the user; nothing is sent until it reads again.
        qCInfo(lcTime) << "Tavio: time logs not sent:" << failure.description();
        state->sending = false;
        co_return pass;
    }
    // Without a key every post would fail at once, session by session.
    if (!state->runner.key())
        queue.clear();

    for (const Session& session : std::as_const(queue)) {
        if (!state->alive)
            break;
        const std::optional<Json> body = timingBody(session);
        // No project, or under a minute: looked at again on every pass.
        if (!body)
            continue;
        QCoro::Task<bool> posting = state->runner.postTiming(*body);
        const bool taken = co_await posting;
        if (!taken)
            continue;
        const qint64 start = session.start.toMSecsSinceEpoch();
        state->accepted.insert(start);
        state->unmarked.insert(start);
        ++pass.accepted;
    }

    if (!state->unmarked.isEmpty()) {
        // Marked under the file's lock, so that nothing written meanwhile is lost.
        try {
            QList<Session> all;
            state->store.update([&](QList<Session>& sessions) {
                for (Session& session : sessions)
                    if (state->unmarked.contains(session.start.toMSecsSinceEpoch()))
                        session.sentToRuddo = true;
                all = sessions;
                return true;
            });
            state->unmarked.clear();
            state->saveFailureReported = false;
            pass.sessions = all;
        } catch (const Failure& failure) {
            if (!state->saveFailureReported) {
                state->saveFailureReported = true;
                pass.saveFailure
                    = u"Temps envoyés à Ruddo, mais sessions.json n'a pas pu être mis à jour : "_s
                    + failure.description();
                qCWarning(lcTime).noquote() << "Tavio:" << *pass.saveFailure;
            }
            try {
                pass.sessions = state->store.loadAll();
            } catch (const Failure& unread) {
                // Unreadable: what the file holds cannot be told.
                qCWarning(lcTime).noquote() << "sessions unreadable:" << unread.description();
            }
        }
    }
    state->sending = false;
    co_return pass;
}
