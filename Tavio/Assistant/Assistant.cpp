// The assistant's lifecycle: the parts it makes and links, what construction arms, the
// 60-second clock, the face, the notch's opening and the preparation for quit.
#include "Tavio/Assistant/Assistant.h"

#include "Base/Clock.h"
#include "Platform/Workspace.h"
#include "Tavio/Assistant/DailySummaries.h"
#include "Tavio/Support/Publish.h"
#include "Tavio/Tools/Machine.h"
#include "Tavio/Tools/ToolsModel.h"
#include "Tools/ToolsEnv.h"

// The parts are built in the order the header declares them, so the notices come first and the
// approvals last. The links between them are lambdas that capture this and look a part up only
// when called, which lets the notices name the timer, the availability and the approvals although
// these are built later. Reordering the members changes which parts already stand when one of them
// is constructed.
Assistant::Assistant(AssistantServices services, QObject* parent)
    : Informer(parent)
    , m_services(std::move(services))
    , m_scheduler(m_services.clock)
    , m_notices({ m_services.workspace, m_services.focus, m_services.sounds, m_services.defaults,
                    m_services.clock, m_services.notifications, m_services.voice },
          m_scheduler,
          { .timing = [this] { return m_timer.tracker().session().has_value(); },
              .concentrating = [this] { return m_availability.concentrating(); },
              .holding = [this] { return m_availability.call().holding(now()); },
              .hold =
                  [this](const TavioNotification& notification) {
                      m_availability.holdDuringCall(notification);
                  },
              .asksWaiting = [this] { return m_approvals.asks().count() > 0; },
              .refreshMood = [this] { refreshMood(); },
              .openNotch = [this] { openNotch(); } })
    , m_connections(
          { m_services.workspace, m_services.secrets, m_services.hub, m_services.defaults,
              m_services.clock, m_services.sleeper, m_services.google, m_services.browser },
          m_notices,
          { .setSaveError = [this](const std::optional<QString>& error) { setSaveError(error); } })
    , m_availability({ m_services.defaults, m_services.clock, m_services.microphone }, m_scheduler,
          m_notices,
          { .listening = [this] { return m_listening; },
              .refreshMood = [this] { refreshMood(); },
              .checkOdrinReminders = [this] { m_reminders.checkOdrinReminders(); },
              .moneyCheck =
                  [this] {
                      if (m_services.summaries)
                          m_services.summaries->moneyCheck(*this);
                  },
              .openNotch = [this] { openNotch(); } })
    , m_reminders({ m_services.workspace, m_services.sounds, m_services.defaults, m_services.clock,
                      m_services.voice },
          m_scheduler, m_notices, m_availability,
          { .refreshMood = [this] { refreshMood(); },
              .saveError = [this]() -> const std::optional<QString>& { return m_saveError; },
              .setSaveError
              = [this](const std::optional<QString>& error) { setSaveError(error); } })
    , m_timer(
          { m_services.workspace, m_services.idle, m_services.hub, m_services.defaults,
              m_services.clock, m_services.notifications, m_services.windows, m_services.runner },
          m_scheduler, m_notices, m_connections,
          { .refreshMood = [this] { refreshMood(); },
              .setSaveError
              = [this](const std::optional<QString>& error) { setSaveError(error); } })
    , m_approvals({ m_services.sounds, m_services.defaults, m_services.clock, m_services.connector,
                      m_services.runner },
          m_notices, m_availability, { .refreshMood = [this] { refreshMood(); } })
{
    // The clock's tick.
    m_clockTimer.setInterval(clockMs);
    connect(&m_clockTimer, &QTimer::timeout, this, &Assistant::clockTick);
    // The first tick comes a full minute after this, so the body below runs the first checks
    // itself.
    m_clockTimer.start();

    // The application in front at start.
    if (const auto front = m_services.workspace.frontApplication())
        m_timer.activated(front);

    // The morning and money checks at wake, unlock and launch.
    const auto summaryChecks = [this] {
        // The lambda is copied into both connections, so the test for absent summaries is made at
        // each run and the callers need none.
        if (!m_services.summaries)
            return;
        m_services.summaries->morningCheck(*this);
        m_services.summaries->moneyCheck(*this);
    };
    // A wake fires what came due during the sleep first.
    connect(&m_services.workspace, &Workspace::woke, this, [this, summaryChecks] {
        // Delays do not advance during a suspend, so the reminders are armed again from the
        // current time before anything is checked.
        m_reminders.arm();
        m_reminders.checkOdrinReminders();
        summaryChecks();
    });
    // An unlock without a sleep leaves the delays running, so only the summaries are checked.
    connect(&m_services.workspace, &Workspace::unlocked, this, summaryChecks);
    summaryChecks();

    // What came due while the application was not running.
    m_reminders.arm();
    m_availability.armConcentration();
    m_reminders.checkOdrinReminders();

    // The tools settings, when coding agents are about.
    if (Machine::hasAgents()) {
        // The session's programs run on a worker; only the destructor waits for them.
        m_toolsApplied
            = ToolsModel::applyInBackground(ToolsEnv::load(ToolsEnv::url()), m_services.session);
        // Runs once at launch and only when agents are found; clockTick() repeats it each minute
        // without that condition.
        if (m_services.tools)
            m_services.tools->check(*this);
    }

    // The first mood, from all that was loaded above.
    refreshMood();

    // Time logs refused before are offered to the runner again.
    [[maybe_unused]] QCoro::Task<> logs = m_timer.sendTimings();
}

// The wait stands in the body because it must end before any member is destroyed and before the
// owner can take the session away. When no agents were found the future is still the default one,
// and the wait returns at once.
Assistant::~Assistant()
{
    // The worker still uses the session it was handed.
    m_toolsApplied.waitForFinished();
}

// The parts are handed this same clock, so the times compared across them come from one source.
QDateTime Assistant::now() const
{
    return m_services.clock.now();
}

// The face depends on the hour and on the end of the happy period, and no signal tells when either
// passes. This tick catches up with them, so the face can lag by up to a minute.
void Assistant::clockTick()
{
    refreshMood();
    if (m_services.summaries)
        m_services.summaries->dayEndTick(*this);
    m_reminders.checkOdrinReminders();
    if (m_services.tools)
        m_services.tools->check(*this);
}

// Published fields that only store their value.

void Assistant::setExpanded(bool expanded)
{
    publish(this, m_expanded, expanded, &Assistant::expandedChanged);
}

void Assistant::setNotchHeight(double height)
{
    publish(this, m_notchHeight, height, &Assistant::notchHeightChanged);
}

// Connections, reminders and timer all write here through their links. There is one line for all
// of them: the latest write replaces the earlier one, and an empty value clears it.
void Assistant::setSaveError(const std::optional<QString>& error)
{
    publish(this, m_saveError, error, &Assistant::saveErrorChanged);
}

void Assistant::setMouthOpen(bool open)
{
    publish(this, m_mouthOpen, open, &Assistant::mouthOpenChanged);
}

// Published fields that change the face.

void Assistant::setPreview(const std::optional<Mood>& mood)
{
    // The value is stored before the face is worked out, since refreshMood() reads the field and
    // not the argument. Clearing the preview while the assistant listens thus falls back to the
    // listening face.
    publish(this, m_preview, mood, &Assistant::previewChanged);
    refreshMood();
}

void Assistant::setActivity(const std::optional<Mood>& mood)
{
    publish(this, m_activity, mood, &Assistant::activityChanged);
    refreshMood();
}

void Assistant::setListening(bool listening)
{
    publish(this, m_listening, listening, &Assistant::listeningChanged);
    refreshMood();
}

// Called with the result of refreshMood(); a mood set here from elsewhere would last only until
// the next refresh.
void Assistant::setMood(Mood mood)
{
    publish(this, m_mood, mood, &Assistant::moodChanged);
}

void Assistant::prepareForQuit()
{
    // A running session is stopped and stored; a waiting agent is refused, not left hanging.
    if (m_timer.tracker().session())
        m_timer.stop();
    m_approvals.refuseAllMCP();
    // Last, so that whatever the two steps above changed in the notices is written too, without
    // waiting for the delayed save.
    m_notices.saveNow();
}

void Assistant::emptyInbox()
{
    // A leftover expiry could otherwise end the ask that showAsk() puts up below.
    m_notices.cancelGlanceExpiry();
    m_notices.setGlance(std::nullopt);
    m_notices.setInbox(Inbox());
    // Clearing the glance does not touch the queue of asks, so one that was on show is still
    // waiting and can be shown again.
    m_approvals.showAsk();
}

void Assistant::openNotch()
{
    // Without this, a pointer that left 200 ms ago would close the notch 150 ms after it opened.
    m_hoverTask.cancel();
    setExpanded(true);
}

void Assistant::cancelHover()
{
    m_hoverTask.cancel();
}

void Assistant::receive(const TavioNotification& notification)
{
    m_notices.receive(notification);
}

void Assistant::inform(const QString& title, const QString& body, bool evenWhenQuiet)
{
    m_notices.inform(title, body, evenWhenQuiet);
}

// The first condition that holds decides, so the order of the branches is the order of priority. A
// preview beats everything, and an interrupt, shown or held back by a call, beats the activity and
// the work session. Without a session the happy period comes before the quiet hour: at night, just
// after a session, the face is happy first and asleep later. With a session the quiet hour has no
// say, only the pause.
void Assistant::refreshMood()
{
    Mood next;
    if (m_preview)
        next = *m_preview;
    else if (m_listening)
        next = Mood::listen;
    else if (m_notices.glance() && m_notices.glance()->level == Level::interrupt)
        next = Mood::alert;
    else if (m_availability.call().heldInterrupt)
        next = Mood::alert;
    else if (m_activity)
        next = *m_activity;
    else if (!m_timer.tracker().session())
        next = now() < m_timer.happyUntil() ? Mood::happy
            : m_notices.isQuietHour()       ? Mood::sleep
                                            : Mood::idle;
    else
        next = m_timer.tracker().isPaused() ? Mood::sleep : Mood::rec;
    setMood(next);
}

// Each crossing replaces the pending one, so only the last counts. Entering at 0 ms and leaving at
// 100 ms drops the opening due at 150 and leaves a closing at 450, which changes nothing on a
// notch already closed.
void Assistant::hover(bool inside)
{
    // Comes before the early return, so a pending change is dropped even when the interrupt keeps
    // the notch shut.
    m_hoverTask.cancel();
    // The pointer never opens the notch over an interrupt.
    if (inside && !m_expanded && m_notices.glance()
        && m_notices.glance()->level == Level::interrupt)
        return;
    // An interrupt blocks only the opening of a closed notch. Leaving still closes it, and coming
    // back to an open one within 350 ms cancels that closing.
    m_hoverTask.start(inside ? hoverInMs : hoverOutMs, [this, inside] {
        setExpanded(inside);
        if (inside)
            m_timer.checkTitles();
    });
}
