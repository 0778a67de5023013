// The work timer: the session's tick and front item, the hold, the stop that stores the session,
// the work blocks for the hub and the time logs for the agent runner.
#include "Tavio/Assistant/Assistant.h"

#include "Base/Calendar.h"
#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Base/Failure.h"
#include "Hub/HubClient.h"
#include "Hub/HubFailure.h"
#include "Platform/Workspace.h"
#include "Tavio/Launch/WindowInfo.h"
#include "Time/TimeLogs.h"
#include "Time/TimeReport.h"

#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {
// Runs the work timer and carries a finished session to the store, the hub and the time logs.
// toggleTimer() starts a session, tickFired() keeps its pauses, front window and elapsed time
// current, and stopTimer() ends it, prepares its work blocks and saves it. The blocks wait in
// m_blocks, where fetchTargets() suggests missions, until sendBlocks() sends those that have one.
// The coroutines are started without being awaited, so each checks through a QPointer that the
// assistant still exists before touching its members again.
Q_LOGGING_CATEGORY(lcAssistant, "fr.vun.tavio.assistant")
} // namespace

WindowText Assistant::frontWindow()
{
    // Without a front process or a window source the text is empty, and the timer runs without
    // titles.
    if (!m_frontPID || !m_services.windows)
        return {};
    WindowText text = WindowInfo::raw(*m_services.windows, *m_frontPID);
    text.document = WindowInfo::documentName(text.document);
    return text;
}

void Assistant::toggleTimer()
{
    if (m_tracker.session()) {
        stopTimer();
        return;
    }
    // Linux has no trust prompt: where titles cannot be read the timer runs without them.
    const WindowText front = frontWindow();
    // Turns an empty string into no value, so that the tracker is not given a blank application or
    // timer name.
    const auto optional
        = [](const QString& text) { return text.isEmpty() ? std::nullopt : std::optional(text); };
    m_tracker.start(optional(m_currentApp), front.title, front.document, optional(m_timerName),
        m_timerProject ? std::optional(m_timerProject->id) : std::nullopt,
        m_timerProject ? std::optional(m_timerProject->name) : std::nullopt, now());
    publish(m_currentTitle, front.title, &Assistant::currentTitleChanged);
    m_tick.start(tickMs, [this] { tickFired(); });
    refreshMood();
    Q_EMIT sessionChanged();
}

void Assistant::stopTimer()
{
    // Read before stop() ends the session. stop() may return nothing to store, and the end must be
    // signalled all the same.
    const bool running = m_tracker.session().has_value();
    m_tick.cancel();
    const std::optional<Session> finished = m_tracker.stop(now());
    if (finished) {
        m_last = finished;
        Q_EMIT lastChanged();
        // Comes before the write, so the blocks can still be sent when saving fails.
        prepareBlocks(*finished);
        try {
            m_store.append(*finished);
            setSaveError(std::nullopt);
        } catch (const Failure& failure) {
            setSaveError(u"Session non enregistrée : "_s + failure.description());
        }
        // Must follow the append, because the list is read back from the store.
        reloadToday();
        [[maybe_unused]] QCoro::Task<> logs = sendTimings();
    }
    publish(m_isHeld, false, &Assistant::isHeldChanged);
    setTimerName(QString());
    m_happyUntil = now().addMSecs(happyMs);
    publish(m_elapsed, 0.0, &Assistant::elapsedChanged);
    // The face leaves its happy state a little after the happy time.
    m_happyTask.start(happyMs + 100, [this] { refreshMood(); });
    refreshMood();
    if (running)
        Q_EMIT sessionChanged();
}

void Assistant::tickFired()
{
    // Each tick arms the next one; stopTimer() ends the chain by cancelling m_tick.
    m_tick.start(tickMs, [this] { tickFired(); });
    // With no idle source the user counts as active, so the tick never pauses the session.
    const double idle = idleSeconds ? idleSeconds() : 0;
    const double limit = idleLimitSeconds(m_services.defaults.integer(u"timer.idleMinutes"_s));
    const QDateTime at = now();
    // The pause is dated back to the last activity: with a limit of 300 s and 302.4 s of idleness,
    // it starts 302400 ms before this tick. Once paused and still idle, neither branch runs, so
    // the start of the pause does not move.
    if (!m_tracker.isPaused() && idle >= limit)
        m_tracker.pause(at.addMSecs(-qint64(idle * 1000)));
    else if (idle < limit)
        recordFront();
    publish(m_elapsed, m_tracker.elapsed(at), &Assistant::elapsedChanged);
    refreshMood();
}

void Assistant::recordFront()
{
    if (m_currentApp.isEmpty() || !m_frontPID)
        return;
    const WindowText front = frontWindow();
    publish(m_currentTitle, front.title, &Assistant::currentTitleChanged);
    m_tracker.switchTo(m_currentApp, front.title, front.document, now());
}

void Assistant::toggleHold()
{
    if (!m_tracker.session())
        return;
    // One moment serves both the change and the elapsed time published below, so the two agree.
    const QDateTime at = now();
    if (m_tracker.isHeld()) {
        m_tracker.release(at);
        // The front window may have changed during the hold, so it is recorded at once rather than
        // at the next tick.
        recordFront();
    } else {
        m_tracker.hold(at);
    }
    publish(m_isHeld, m_tracker.isHeld(), &Assistant::isHeldChanged);
    publish(m_elapsed, m_tracker.elapsed(at), &Assistant::elapsedChanged);
    refreshMood();
}

void Assistant::setHubStatus(const std::optional<QString>& status)
{
    publish(m_hubStatus, status, &Assistant::hubStatusChanged);
}

void Assistant::reloadToday()
{
    QList<Session> all;
    try {
        all = m_store.loadAll();
    } catch (const Failure& failure) {
        // The list stays empty after a failed read, so today's sessions are shown as none and the
        // reason goes to the log.
        qCWarning(lcAssistant).noquote() << "sessions unreadable:" << failure.description();
    }
    m_today = ::sessions(all, now(), Calendar::current());
    Q_EMIT todayChanged();
}

void Assistant::prepareBlocks(const Session& session)
{
    // 60 is the least work, in seconds, that makes a block, as the message below tells the user.
    publish(m_blocks, session.workBlocks(m_themes, 60), &Assistant::blocksChanged);
    setHubStatus(std::nullopt);
    if (m_blocks.isEmpty()) {
        setHubStatus(u"Rien à envoyer à Orbeline : moins d'une minute de travail."_s);
        return;
    }
    // The blocks stay in place without suggestions when the hub is not connected.
    if (!m_hubConnected)
        return;
    [[maybe_unused]] QCoro::Task<> fetching = fetchTargets();
}

QCoro::Task<> Assistant::fetchTargets()
{
    QPointer<Assistant> self(this);
    HubClient& hub = m_services.hub;
    QList<WorkTarget> fetched;
    std::optional<QString> failure;
    try {
        fetched = co_await hub.targets(false);
    } catch (const Failure& error) {
        failure = error.description();
    }
    // The assistant may have been destroyed during the wait. The failure is held in a local until
    // here because no member may be used before this test.
    if (!self)
        co_return;
    if (failure) {
        setHubStatus(failure);
        co_return;
    }
    publish(m_targets, fetched, &Assistant::targetsChanged);
    const qsizetype count = m_blocks.size();
    // assign() publishes the list on each pass and a listener may shorten it, so the index is
    // checked against the current size as well as the first count.
    for (qsizetype index = 0; index < count && index < m_blocks.size(); ++index) {
        // A mission chosen while the targets were being fetched is kept.
        if (m_blocks.at(index).missionID)
            continue;
        if (const std::optional<WorkTarget> suggested
            = suggestTarget(m_blocks.at(index), m_targets, m_themes))
            assign(index, suggested);
    }
}

void Assistant::assign(qsizetype index, const std::optional<WorkTarget>& target)
{
    // An index from a list that has since shrunk is ignored. No target clears both mission and
    // step, which takes the block out of the next sending.
    if (index < 0 || index >= m_blocks.size())
        return;
    QList<WorkBlock> blocks = m_blocks;
    blocks[index].missionID = target ? std::optional(target->missionID) : std::nullopt;
    blocks[index].stepID = target ? target->stepID : std::nullopt;
    publish(m_blocks, std::move(blocks), &Assistant::blocksChanged);
}

void Assistant::sendBlocks()
{
    QList<WorkBlock> booked;
    for (const WorkBlock& block : std::as_const(m_blocks))
        if (block.missionID)
            booked.append(block);
    // One sending at a time: a second request during the wait would send the same blocks again.
    if (booked.isEmpty() || m_sending)
        return;
    publish(m_sending, true, &Assistant::sendingChanged);
    [[maybe_unused]] QCoro::Task<> sending = sendBooked(std::move(booked));
}

// The list is taken by value because the coroutine outlives the call that starts it; a reference
// would dangle after the first suspension.
QCoro::Task<> Assistant::sendBooked(QList<WorkBlock> booked)
{
    QPointer<Assistant> self(this);
    HubClient& hub = m_services.hub;
    HubClient::SendResult result;
    std::optional<QString> failure;
    try {
        result = co_await hub.send(booked);
    } catch (const Failure& error) {
        failure = error.description();
    }
    if (!self)
        co_return;
    if (failure) {
        // Nothing is removed from m_blocks here, so the same blocks can be sent again.
        setHubStatus(failure);
        publish(m_sending, false, &Assistant::sendingChanged);
        co_return;
    }
    // Filters the current list, not the one sent, so refused blocks, blocks without a mission and
    // changes made during the wait remain.
    QList<WorkBlock> kept;
    for (const WorkBlock& block : std::as_const(m_blocks))
        if (!result.saved.contains(block.clientID))
            kept.append(block);
    publish(m_blocks, std::move(kept), &Assistant::blocksChanged);
    // Counts only what the hub saved: with blocks of 1800 s and 2700 s saved and one of 600 s
    // refused, the sum is 4500 s.
    double seconds = 0;
    for (const WorkBlock& block : std::as_const(booked))
        if (result.saved.contains(block.clientID))
            seconds += block.seconds;
    const QString sum = human(seconds);
    if (!result.refused.isEmpty()) {
        // The set names each reason once, in no fixed order, while the count covers every refusal:
        // three refusals for two reasons give 3 and two texts.
        const QStringList reasons
            = QSet<QString>(result.refused.cbegin(), result.refused.cend()).values();
        setHubStatus(sum + u" envoyés, "_s + QString::number(result.refused.size())
            + u" refusés ("_s + reasons.join(u", "_s) + u")."_s);
    } else {
        setHubStatus(sum + u" envoyés à Orbeline."_s);
    }
    if (!result.saved.isEmpty())
        inform(u"Temps envoyé à Orbeline"_s, sum, false);
    publish(m_sending, false, &Assistant::sendingChanged);
}

QCoro::Task<> Assistant::sendTimings()
{
    if (!m_timeLogs)
        co_return;
    QPointer<Assistant> self(this);
    QCoro::Task<std::optional<TimeLogs::Pass>> sending = m_timeLogs->sendPending();
    const std::optional<TimeLogs::Pass> pass = co_await sending;
    // Without sessions in the result, today's list stays as it is.
    if (!self || !pass || !pass->sessions)
        co_return;
    m_today = ::sessions(*pass->sessions, now(), Calendar::current());
    Q_EMIT todayChanged();
}

void Assistant::clearHistory()
{
    // A missing file counts as already cleared. A failed removal throws before any member changes,
    // so the display still matches the file.
    QFile file(m_store.path());
    if (file.exists() && !file.remove())
        throw MessageFailure(u"Impossible d'effacer l'historique : "_s + file.errorString());
    m_last.reset();
    Q_EMIT lastChanged();
    publish(m_blocks, QList<WorkBlock>(), &Assistant::blocksChanged);
    setHubStatus(std::nullopt);
    // The history is gone: today's list goes with it.
    m_today.clear();
    Q_EMIT todayChanged();
}

bool Assistant::replaceSession(const QDateTime& start, const std::optional<Session>& session)
{
    try {
        if (!m_store.replace(start, session))
            return false;
    } catch (const Failure&) {
        return false;
    }
    reloadToday();
    // Compared with the old start, since the replacement may begin at another time. With no
    // session given, m_last becomes empty too.
    if (m_last && m_last->start == start) {
        m_last = session;
        Q_EMIT lastChanged();
    }
    if (session) {
        [[maybe_unused]] QCoro::Task<> logs = sendTimings();
    }
    return true;
}

void Assistant::setRuddoProjects(const QList<Project>& projects)
{
    publish(m_ruddoProjects, projects, &Assistant::ruddoProjectsChanged);
}

void Assistant::checkTitles()
{
    publish(
        m_canReadTitles, m_services.workspace.canReadTitles(), &Assistant::canReadTitlesChanged);
}
