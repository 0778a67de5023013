// The work timer: the session's tick and front item, the hold, the stop that stores the session,
// the work blocks for the hub and the time logs for the agent runner.
#include "Tavio/Assistant/WorkTimer.h"

#include "Base/Calendar.h"
#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Base/Failure.h"
#include "Base/InternalNotifications.h"
#include "Hub/HubClient.h"
#include "Hub/HubFailure.h"
#include "Platform/Idle.h"
#include "Platform/Workspace.h"
#include "Tavio/Assistant/Connections.h"
#include "Tavio/Assistant/Notices.h"
#include "Tavio/Launch/WindowInfo.h"
#include "Tavio/Support/Publish.h"
#include "Time/ThemeStore.h"
#include "Time/TimeLogs.h"
#include "Time/TimeReport.h"

#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {
Q_LOGGING_CATEGORY(lcAssistant, "fr.vun.tavio.assistant")

const QString ownID = u"fr.vun.tavio"_s;

} // namespace

WorkTimer::WorkTimer(WorkTimerServices services, Scheduler& scheduler, Notices& notices,
    Connections& connections, WorkTimerLinks links)
    : m_services(std::move(services))
    , m_notices(notices)
    , m_connections(connections)
    , m_links(std::move(links))
    , m_store(SessionStore::standard())
    , m_tick(scheduler)
    , m_happyTask(scheduler)
{
    // Without a runner m_timeLogs stays null, and sendTimings() then returns at once.
    if (m_services.runner)
        m_timeLogs = std::make_unique<TimeLogs>(*m_services.runner, m_store);
    m_canReadTitles = m_services.workspace.canReadTitles();
    m_themes = ThemeStore::standard().load();
    // The epoch puts the end of the happy time in the past, so it counts as over until the first
    // stop().
    m_happyUntil = QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc());
    // A missing idle reading counts as 0 seconds, as if the user had just touched the keyboard.
    idleSeconds = [idle = &m_services.idle] { return idle->secondsSinceLastInput().value_or(0); };

    // The last session and today's, from the stored ones; an unreadable file gives none.
    QList<Session> sessions;
    try {
        sessions = m_store.loadAll();
    } catch (const Failure& failure) {
        qCWarning(lcAssistant).noquote() << "sessions unreadable:" << failure.description();
    }
    if (!sessions.isEmpty())
        m_last = sessions.last();
    // The leading :: is needed because the local list named sessions hides the free function of
    // that name.
    m_today = ::sessions(sessions, now(), Calendar::current());

    // The front application, followed as it changes.
    connect(&m_services.workspace, &Workspace::frontApplicationChanged, this,
        [this] { activated(m_services.workspace.frontApplication()); });

    // Themes follow their file without a restart.
    connect(&m_services.notifications, &InternalNotifications::tavioThemesChanged, this,
        [this] { m_themes = ThemeStore::standard().load(); });
}

// Defined here, where TimeLogs is a complete type, because a unique_ptr must see the whole type to
// delete it.
WorkTimer::~WorkTimer() = default;

QDateTime WorkTimer::now() const
{
    return m_services.clock.now();
}

// An early return keeps the previous application and its process id, so while Tavio itself is in
// front the session goes on counting for the application used before it. The name and the id are
// set before recordFront(), which reads both. A process id of 0 is stored as none: the name still
// changes, but recordFront() then leaves the tracker alone.
void WorkTimer::activated(const std::optional<FrontApplication>& front)
{
    // Our own windows and nameless ones say nothing of what the user works in.
    if (!front || front->id == ownID || front->name.isEmpty())
        return;
    publish(this, m_currentApp, front->name, &WorkTimer::currentAppChanged);
    m_frontPID = front->pid ? std::optional(front->pid) : std::nullopt;
    recordFront();
    m_links.refreshMood();
}

void WorkTimer::setTimerName(const QString& name)
{
    publish(this, m_timerName, name, &WorkTimer::timerNameChanged);
}

void WorkTimer::setTimerProject(const std::optional<Project>& project)
{
    publish(this, m_timerProject, project, &WorkTimer::timerProjectChanged);
}

// Gives empty texts when no front process is known or there is no window service, so callers need
// no check of their own. The raw document is reduced to its name here, before it reaches the
// tracker.
WindowText WorkTimer::frontWindow()
{
    if (!m_frontPID || !m_services.windows)
        return {};
    WindowText text = WindowInfo::raw(*m_services.windows, *m_frontPID);
    text.document = WindowInfo::documentName(text.document);
    return text;
}

void WorkTimer::toggle()
{
    if (m_tracker.session()) {
        stop();
        return;
    }
    // Linux has no trust prompt: where titles cannot be read the timer runs without them.
    const WindowText front = frontWindow();
    // Empty names are passed as absent, so the session does not hold an empty string as its
    // application or name.
    const auto optional
        = [](const QString& text) { return text.isEmpty() ? std::nullopt : std::optional(text); };
    m_tracker.start(optional(m_currentApp), front.title, front.document, optional(m_timerName),
        m_timerProject ? std::optional(m_timerProject->id) : std::nullopt,
        m_timerProject ? std::optional(m_timerProject->name) : std::nullopt, now());
    publish(this, m_currentTitle, front.title, &WorkTimer::currentTitleChanged);
    m_tick.start(tickMs, [this] { tickFired(); });
    m_links.refreshMood();
    Q_EMIT sessionChanged();
}

// Also runs without a session: the name, the hold and the elapsed time are still reset and the
// happy time still starts, but nothing is stored and sessionChanged is not emitted.
void WorkTimer::stop()
{
    // Read before m_tracker.stop(), which ends the session this looks at.
    const bool running = m_tracker.session().has_value();
    m_tick.cancel();
    const std::optional<Session> finished = m_tracker.stop(now());
    if (finished) {
        m_last = finished;
        Q_EMIT lastChanged();
        // The blocks are prepared before the file is written, so a session that could not be
        // stored can still be sent to the hub.
        prepareBlocks(*finished);
        try {
            m_store.append(*finished);
            m_links.setSaveError(std::nullopt);
        } catch (const Failure& failure) {
            m_links.setSaveError(u"Session non enregistrée : "_s + failure.description());
        }
        // Must follow the append: today's list is read back from the file, so a session whose
        // write failed does not appear in it.
        reloadToday();
        [[maybe_unused]] QCoro::Task<> logs = sendTimings();
    }
    publish(this, m_isHeld, false, &WorkTimer::isHeldChanged);
    setTimerName(QString());
    m_happyUntil = now().addMSecs(happyMs);
    publish(this, m_elapsed, 0.0, &WorkTimer::elapsedChanged);
    // The face leaves its happy state a little after the happy time.
    m_happyTask.start(happyMs + 100, [this] { m_links.refreshMood(); });
    m_links.refreshMood();
    if (running)
        Q_EMIT sessionChanged();
}

void WorkTimer::tickFired()
{
    // Each tick arms the next, and this goes on until stop() cancels the delay.
    m_tick.start(tickMs, [this] { tickFired(); });
    const double idle = idleSeconds ? idleSeconds() : 0;
    const double limit = idleLimitSeconds(m_services.defaults.integer(u"timer.idleMinutes"_s));
    const QDateTime at = now();
    // The pause is dated back to the last input, so the idle time is not counted as work. With a
    // limit of 300 s and 312 s idle at 10:05:12, the session pauses as of 10:00:00. While it is
    // already paused and still idle neither branch runs, so the pause keeps its first date. Once
    // idle falls below the limit, recordFront() reports the front window again.
    if (!m_tracker.isPaused() && idle >= limit)
        m_tracker.pause(at.addMSecs(-qint64(idle * 1000)));
    else if (idle < limit)
        recordFront();
    publish(this, m_elapsed, m_tracker.elapsed(at), &WorkTimer::elapsedChanged);
    m_links.refreshMood();
}

void WorkTimer::recordFront()
{
    if (m_currentApp.isEmpty() || !m_frontPID)
        return;
    const WindowText front = frontWindow();
    publish(this, m_currentTitle, front.title, &WorkTimer::currentTitleChanged);
    m_tracker.switchTo(m_currentApp, front.title, front.document, now());
}

void WorkTimer::toggleHold()
{
    if (!m_tracker.session())
        return;
    // One instant serves both the hold or release and the elapsed time, so the figure shown
    // matches the moment of the change.
    const QDateTime at = now();
    if (m_tracker.isHeld()) {
        m_tracker.release(at);
        recordFront();
    } else {
        m_tracker.hold(at);
    }
    publish(this, m_isHeld, m_tracker.isHeld(), &WorkTimer::isHeldChanged);
    publish(this, m_elapsed, m_tracker.elapsed(at), &WorkTimer::elapsedChanged);
    m_links.refreshMood();
}

void WorkTimer::setHubStatus(const std::optional<QString>& status)
{
    publish(this, m_hubStatus, status, &WorkTimer::hubStatusChanged);
}

// An unreadable file is logged and gives an empty list for today, not the previous one.
void WorkTimer::reloadToday()
{
    QList<Session> all;
    try {
        all = m_store.loadAll();
    } catch (const Failure& failure) {
        qCWarning(lcAssistant).noquote() << "sessions unreadable:" << failure.description();
    }
    m_today = ::sessions(all, now(), Calendar::current());
    Q_EMIT todayChanged();
}

void WorkTimer::prepareBlocks(const Session& session)
{
    publish(this, m_blocks, session.workBlocks(m_themes, 60), &WorkTimer::blocksChanged);
    // Clears the message left by the previous session. When the hub is not connected, the blocks
    // stay listed without suggested targets.
    setHubStatus(std::nullopt);
    if (m_blocks.isEmpty()) {
        setHubStatus(u"Rien à envoyer à Orbeline : moins d'une minute de travail."_s);
        return;
    }
    if (!m_connections.hubConnected())
        return;
    // Dropping the task does not cancel it: a QCoro coroutine starts at once and runs on after its
    // handle is gone.
    [[maybe_unused]] QCoro::Task<> fetching = fetchTargets();
}

QCoro::Task<> WorkTimer::fetchTargets()
{
    // The timer may be destroyed during the wait, so self is checked after it and before any
    // member is touched. That is why a failure is kept in a local and not reported from the catch.
    QPointer<WorkTimer> self(this);
    HubClient& hub = m_services.hub;
    QList<WorkTarget> fetched;
    std::optional<QString> failure;
    try {
        fetched = co_await hub.targets(false);
    } catch (const Failure& error) {
        failure = error.description();
    }
    if (!self)
        co_return;
    if (failure) {
        setHubStatus(failure);
        co_return;
    }
    publish(this, m_targets, fetched, &WorkTimer::targetsChanged);
    const qsizetype count = m_blocks.size();
    // The size is checked again at each step because assign() publishes the list, and a listener
    // may shorten it. Blocks that already have a mission are skipped, so a choice made during the
    // fetch is not overwritten.
    for (qsizetype index = 0; index < count && index < m_blocks.size(); ++index) {
        if (m_blocks.at(index).missionID)
            continue;
        if (const std::optional<WorkTarget> suggested
            = suggestTarget(m_blocks.at(index), m_targets, m_themes))
            assign(index, suggested);
    }
}

// An index out of range is ignored. No target clears both the mission and the step, which takes
// the block out of the next sendBlocks().
void WorkTimer::assign(qsizetype index, const std::optional<WorkTarget>& target)
{
    if (index < 0 || index >= m_blocks.size())
        return;
    QList<WorkBlock> blocks = m_blocks;
    blocks[index].missionID = target ? std::optional(target->missionID) : std::nullopt;
    blocks[index].stepID = target ? target->stepID : std::nullopt;
    publish(this, m_blocks, std::move(blocks), &WorkTimer::blocksChanged);
}

void WorkTimer::sendBlocks()
{
    QList<WorkBlock> booked;
    for (const WorkBlock& block : std::as_const(m_blocks))
        if (block.missionID)
            booked.append(block);
    if (booked.isEmpty() || m_sending)
        return;
    // Set before the coroutine starts, since it runs up to its first suspension inside the call
    // below and clears the flag itself when it ends. Until then another send is turned away.
    publish(this, m_sending, true, &WorkTimer::sendingChanged);
    [[maybe_unused]] QCoro::Task<> sending = sendBooked(std::move(booked));
}

// The list is taken by value: the coroutine outlives sendBlocks(), and a reference to its local
// would dangle.
QCoro::Task<> WorkTimer::sendBooked(QList<WorkBlock> booked)
{
    QPointer<WorkTimer> self(this);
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
        setHubStatus(failure);
        publish(this, m_sending, false, &WorkTimer::sendingChanged);
        co_return;
    }
    // Filters the current list, not the one that was sent, so changes made during the wait are
    // kept. Refused blocks and those without a mission stay and can be sent later.
    QList<WorkBlock> kept;
    for (const WorkBlock& block : std::as_const(m_blocks))
        if (!result.saved.contains(block.clientID))
            kept.append(block);
    publish(this, m_blocks, std::move(kept), &WorkTimer::blocksChanged);
    double seconds = 0;
    for (const WorkBlock& block : std::as_const(booked))
        if (result.saved.contains(block.clientID))
            seconds += block.seconds;
    const QString sum = human(seconds);
    if (!result.refused.isEmpty()) {
        // The set names a repeated reason once while the count covers every refusal: two blocks
        // refused for the same reason read "2 refusés" with that reason given once.
        const QStringList reasons
            = QSet<QString>(result.refused.cbegin(), result.refused.cend()).values();
        setHubStatus(sum + u" envoyés, "_s + QString::number(result.refused.size())
            + u" refusés ("_s + reasons.join(u", "_s) + u")."_s);
    } else {
        setHubStatus(sum + u" envoyés à Orbeline."_s);
    }
    if (!result.saved.isEmpty())
        m_notices.inform(u"Temps envoyé à Orbeline"_s, sum, false);
    publish(this, m_sending, false, &WorkTimer::sendingChanged);
}

QCoro::Task<> WorkTimer::sendTimings()
{
    if (!m_timeLogs)
        co_return;
    QPointer<WorkTimer> self(this);
    QCoro::Task<std::optional<TimeLogs::Pass>> sending = m_timeLogs->sendPending();
    const std::optional<TimeLogs::Pass> pass = co_await sending;
    if (!self || !pass || !pass->sessions)
        co_return;
    // Uses the sessions the pass hands back, with no further read of the file. A pass without them
    // leaves today's list as it is.
    m_today = ::sessions(*pass->sessions, now(), Calendar::current());
    Q_EMIT todayChanged();
}

// The file goes first: when it cannot be removed this throws and everything in memory stays as it
// was. A file that does not exist counts as cleared. A running session is not touched.
void WorkTimer::clearHistory()
{
    QFile file(m_store.path());
    if (file.exists() && !file.remove())
        throw MessageFailure(u"Impossible d'effacer l'historique : "_s + file.errorString());
    m_last.reset();
    Q_EMIT lastChanged();
    publish(this, m_blocks, QList<WorkBlock>(), &WorkTimer::blocksChanged);
    setHubStatus(std::nullopt);
    // The history is gone: today's list goes with it.
    m_today.clear();
    Q_EMIT todayChanged();
}

// The start time identifies the session. False means either that the store replaced nothing or
// that it failed, and then nothing in memory changes. With no session given, m_last becomes empty
// if it had that start, and no time logs are sent.
bool WorkTimer::replaceSession(const QDateTime& start, const std::optional<Session>& session)
{
    try {
        if (!m_store.replace(start, session))
            return false;
    } catch (const Failure&) {
        return false;
    }
    reloadToday();
    if (m_last && m_last->start == start) {
        m_last = session;
        Q_EMIT lastChanged();
    }
    if (session) {
        [[maybe_unused]] QCoro::Task<> logs = sendTimings();
    }
    return true;
}

void WorkTimer::setRuddoProjects(const QList<Project>& projects)
{
    publish(this, m_ruddoProjects, projects, &WorkTimer::ruddoProjectsChanged);
}

// The constructor reads this once; calling it again picks up a change made while the application
// runs.
void WorkTimer::checkTitles()
{
    publish(this, m_canReadTitles, m_services.workspace.canReadTitles(),
        &WorkTimer::canReadTitlesChanged);
}
