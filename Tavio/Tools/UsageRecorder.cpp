/*
 * Turns front-application changes and reports of what was opened or not found into entries of a
 * usage journal kept in memory and on disk. Every entry goes through record(), which changes the
 * journal, prunes it, saves it and signals. Front changes are heard only between start() and
 * stop(), and pass two filters that drop repeats and the program's own doing; the other reports
 * depend on the opt-in alone. A timer considers the weekly reminder. The mail draft and the hub
 * note use the same journal summary and load the setup file afresh each time.
 */
#include "Tavio/Tools/UsageRecorder.h"

#include "Base/Calendar.h"
#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Base/Failure.h"
#include "Hub/HubClient.h"
#include "Platform/Workspace.h"
#include "Tavio/Support/Informer.h"
#include "Tools/TavioSetup.h"

#include <QApplication>
#include <QFile>
#include <QLoggingCategory>

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcTools, "fr.vun.tavio.tools")

// The journal's week ends today: its first day is six days back.
constexpr qint64 sixDays = 518'400;
constexpr qint64 sevenDays = 604'800;
// Has to stay above the six days that nudgeIfWeekly() looks back: it waits for a journal day that
// old, and pruning sooner would keep the reminder from ever coming.
constexpr int keptDays = 35;
constexpr int topEntries = 10;

} // namespace

// Reads the stored opt-in but does not record yet: start() has to be called. m_journal is loaded
// from m_journalPath, so the path must stay declared before it in the class.
UsageRecorder::UsageRecorder(Workspace& workspace, Defaults& defaults, Clock& clock, HubClient& hub,
    std::chrono::milliseconds interval, Options options, QObject* parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_defaults(defaults)
    , m_clock(clock)
    , m_hub(hub)
    , m_journalPath(options.journal.isEmpty() ? UsageJournal::url() : options.journal)
    , m_setupPath(options.setup.isEmpty() ? TavioSetup::url() : options.setup)
    , m_beep(options.beep ? std::move(options.beep) : [] { QApplication::beep(); })
    , m_enabled(defaults.boolean(enabledKey).value_or(false))
    , m_journal(UsageJournal::load(m_journalPath))
{
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, &UsageRecorder::nudgeIfWeekly);
}

UsageRecorder::~UsageRecorder() = default;

void UsageRecorder::setEnabled(bool enabled)
{
    m_defaults.set(enabledKey, enabled);
    const bool changed = m_enabled != enabled;
    // Set before start(), which returns at once while m_enabled is false. The signal comes last,
    // so its listeners find recording() already up to date.
    m_enabled = enabled;
    if (enabled)
        start();
    else
        stop();
    if (changed)
        Q_EMIT enabledChanged();
}

void UsageRecorder::setAssistant(Informer* assistant)
{
    m_assistant = assistant;
}

void UsageRecorder::start()
{
    if (!m_enabled || m_recording)
        return;
    m_recording = true;
    // The application in front when recording starts was not brought there meanwhile.
    const std::optional<FrontApplication> front = m_workspace.frontApplication();
    // With no application in front the value stays empty, so the first one to appear counts as an
    // activation.
    m_front = front ? std::optional(front->id + u'\n' + front->name) : std::nullopt;
    m_observer = connect(
        &m_workspace, &Workspace::frontApplicationChanged, this, &UsageRecorder::frontChanged);
    m_timer.start();
}

void UsageRecorder::stop()
{
    if (!m_recording)
        return;
    disconnect(m_observer);
    m_timer.stop();
    m_recording = false;
}

void UsageRecorder::frontChanged()
{
    const std::optional<FrontApplication> front = m_workspace.frontApplication();
    // m_front is kept here: leaving an application for none and coming back to it is not a new
    // activation.
    if (!front)
        return;
    // The focus moving between two windows of one application is no activation.
    const QString seen = front->id + u'\n' + front->name;
    if (m_front == seen)
        return;
    // Updated before the test for this program, so going from an application to Tavio and back
    // counts that application again.
    m_front = seen;
    if (front->id == ownID)
        return;
    activated(front->name);
}

void UsageRecorder::activated(const QString& name)
{
    const QDateTime now = m_clock.now();
    const auto stamp = m_openedByTavio.constFind(name);
    // Opened at 10:00:00 and in front at 10:00:03 gives 3000 < 5000, so it is skipped; at 10:00:05
    // it is counted. Erasing the stamp makes it excuse one activation only.
    if (stamp != m_openedByTavio.cend() && stamp->msecsTo(now) < ownActivationSeconds * 1000) {
        // Tavio brought it forward.
        m_openedByTavio.erase(stamp);
        return;
    }
    record([&name](UsageJournal& journal, const QDateTime& at) { journal.switched(name, at); });
}

// Calls the change before returning, which is why the callers' lambdas may capture their locals by
// reference. A failed save is only logged, and journalChanged still goes out since the journal in
// memory did change.
void UsageRecorder::record(const std::function<void(UsageJournal&, const QDateTime&)>& change)
{
    const QDateTime now = m_clock.now();
    const Calendar calendar = Calendar::current();
    change(m_journal, now);
    m_journal.prune(keptDays, now, calendar);
    // The journal in memory stays the reference while the program runs.
    try {
        m_journal.save(m_journalPath);
    } catch (const Failure& failure) {
        qCWarning(lcTools).noquote() << "usage journal not saved:" << failure.description();
    }
    Q_EMIT journalChanged();
}

void UsageRecorder::openedLink(const QString& link)
{
    if (!m_enabled)
        return;
    const QString label = UsageJournal::label(link);
    record([&label](
               UsageJournal& journal, const QDateTime& at) { journal.openedFromTavio(label, at); });
}

void UsageRecorder::openedApp(const QString& name)
{
    if (!m_enabled)
        return;
    // Stamped under the name that activated() later looks up, so it must match the name the
    // workspace gives for the application in front.
    m_openedByTavio.insert(name, m_clock.now());
    record(
        [&name](UsageJournal& journal, const QDateTime& at) { journal.openedFromTavio(name, at); });
}

void UsageRecorder::searchFoundNothing()
{
    if (!m_enabled)
        return;
    record([](UsageJournal& journal, const QDateTime& at) { journal.searchFoundNothing(at); });
}

void UsageRecorder::clear()
{
    m_journal = UsageJournal {};
    QFile::remove(m_journalPath);
    Q_EMIT journalChanged();
}

void UsageRecorder::nudgeIfWeekly()
{
    const std::optional<QDateTime> last = m_defaults.date(lastNudgeKey);
    if (!m_enabled || m_journal.days.isEmpty())
        return;
    const QDateTime now = m_clock.now();
    const Calendar calendar = Calendar::current();
    // On 10 March the key is that of 4 March: a journal starting on 4 March or earlier goes on,
    // one starting on 5 March waits. The empty journal is turned away above because firstKey()
    // needs an entry.
    if (UsageJournal::key(now.addSecs(-sixDays), calendar) < m_journal.days.firstKey())
        return;
    // Exactly seven days after the last reminder is still too early; the first tick beyond that
    // passes.
    if (last && last->secsTo(now) <= sevenDays)
        return;
    m_defaults.set(lastNudgeKey, now);
    if (m_assistant)
        m_assistant->inform(u"Ta semaine est prête"_s,
            u"« Ce que tu as ouvert ailleurs » : Réglages › Confidentialité, pour l'envoyer à "
            u"Nilo."_s,
            false);
}

QString UsageRecorder::summary() const
{
    return m_journal.summary(m_clock.now(), Calendar::current(), topEntries);
}

bool UsageRecorder::canPostNote() const
{
    return TavioSetup::load(m_setupPath).reportMission.has_value();
}

void UsageRecorder::draftMail()
{
    const TavioSetup setup = TavioSetup::load(m_setupPath);
    const QString body = summary();
    const std::optional<QUrl> url
        = mailDraftURL(setup.summaryRecipient(), u"Tavio · ce que j'ai ouvert ailleurs"_s, body);
    // The beep covers both cases, no draft address and an address the workspace could not open.
    // m_beep can be called unchecked because the constructor replaces an empty one.
    if (!url || !m_workspace.open(*url))
        m_beep();
}

QCoro::Task<std::optional<QString>> UsageRecorder::postNote()
{
    const TavioSetup setup = TavioSetup::load(m_setupPath);
    if (!setup.reportMission)
        co_return u"Aucun projet Orbeline choisi pour ce résumé."_s;
    const QDateTime now = m_clock.now();
    const Calendar calendar = Calendar::current();
    // Names the week by its first day, six days back: a note posted on 10 March carries the key of
    // 4 March.
    const QString title
        = u"Tavio · semaine du "_s + UsageJournal::key(now.addSecs(-sixDays), calendar);
    const QString content = m_journal.summary(now, calendar, topEntries);
    QString failed;
    try {
        // Title and content are locals of the coroutine, so they live until the hub has answered.
        // No member is read after this wait.
        co_await m_hub.postNote(*setup.reportMission, title, content);
        co_return std::nullopt;
    } catch (const Failure& failure) {
        failed = failure.description();
    } catch (const std::exception& error) {
        // The person is told the hub did not answer.
        qCWarning(lcTools) << "weekly note not posted:" << error.what();
    }
    // Reached after an exception that is not a Failure, and also after a Failure without a
    // description, so the caller never gets an empty reason.
    if (failed.isEmpty())
        failed = u"Orbeline n'a pas répondu. Réessaie dans un instant."_s;
    co_return failed;
}
