#include "Tavio/Summaries/DayEndModel.h"

#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Base/FileStore.h"
#include "Base/PathInside.h"
#include "Base/TavioHome.h"
#include "Family/OdrinAnswers.h"
#include "Family/OdrinSeen.h"
#include "Hub/HubClient.h"
#include "Platform/Workspace.h"
#include "Runner/ProjectNames.h"
#include "Runner/RunnerClient.h"
#include "Summaries/DayEndFacts.h"
#include "Summaries/DayEndMarkdown.h"
#include "Summaries/DayEndSchedule.h"
#include "Summaries/RuddoTiming.h"
#include "Summaries/SummaryQueries.h"
#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Summaries/MorningModel.h"
#include "Time/SessionStore.h"
#include "VunKit/VunApp.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QStringDecoder>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcSummaries, "fr.vun.tavio.summaries")

// The whole file as UTF-8 text; nothing when it is missing, unreadable or not UTF-8.
std::optional<QString> readUtf8(const FileStore::Read& read)
{
    if (!read.ok())
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(read.bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// A relative path of plain segments: no leading "/", no "..", no NUL.
bool staysBelow(const QString& relative)
{
    if (relative.startsWith(u'/') || relative.contains(QChar(u'\0')))
        return false;
    for (const QStringView segment : QStringView(relative).split(u'/'))
        if (segment == u"..")
            return false;
    return true;
}

std::optional<QDateTime> lastDate(const Defaults& defaults)
{
    std::optional<double> seconds = defaults.number(DayEndSchedule::lastKey);
    if (!seconds)
        if (const std::optional<qint64> whole = defaults.integer(DayEndSchedule::lastKey))
            seconds = double(*whole);
    if (!seconds || !std::isfinite(*seconds))
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(*seconds * 1000), QTimeZone::utc());
}

} // namespace

DayEndModel::DayEndModel(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

DayEndModel::~DayEndModel() = default;

void DayEndModel::close()
{
    if (!m_summary)
        return;
    m_summary.reset();
    Q_EMIT summaryChanged();
}

void DayEndModel::publish(std::optional<DayEnd> summary)
{
    m_summary = std::move(summary);
    Q_EMIT summaryChanged();
}

void DayEndModel::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void DayEndModel::setNoted(bool noted)
{
    if (m_noted == noted)
        return;
    m_noted = noted;
    Q_EMIT notedChanged();
}

void DayEndModel::beep() const
{
    if (m_services.beep)
        m_services.beep();
}

bool DayEndModel::hasNotesApp() const
{
    return m_services.workspace.application(bundleID(VunApp::odrin)).has_value();
}

void DayEndModel::tick(Assistant& assistant)
{
    const QDateTime now = m_services.clock.now();
    rememberOdrin(now);
    const std::optional<QDateTime> last = lastDate(m_services.defaults);
    // A build under way: the day stays unmarked, and the first tick after it marks it.
    if (m_loading)
        return;
    if (!DayEndSchedule::from(m_services.defaults).isDue(now, last, m_services.zone.zone))
        return;
    // Marked before anything is built, so that a build cut short is not retried that day.
    m_services.defaults.set(DayEndSchedule::lastKey, double(now.toMSecsSinceEpoch()) / 1000.0);
    QCoro::connect(show(assistant, true), this, [] {});
}

QCoro::Task<> DayEndModel::show(Assistant& assistant, bool glance)
{
    QPointer<Assistant> guard(&assistant);
    setLoading(true);
    setNoted(false);
    const QList<TavioNotification> inbox = assistant.notices().inbox().items;
    QCoro::Task<DayEnd> building = build(inbox);
    DayEnd summary = co_await building;
    m_summary = summary;
    Q_EMIT summaryChanged();
    setLoading(false);
    if (glance && guard)
        guard->availability().dayEndReady(summary);
}

QCoro::Task<DayEnd> DayEndModel::build(QList<TavioNotification> inbox)
{
    const QDateTime now = m_services.clock.now();
    const Calendar calendar = m_services.zone;
    const QTimeZone zone = calendar.zone;
    DayEnd summary(now);
    summary.releases = releasesToday(inbox, now, zone);
    summary.odrinDone = odrinDone(now);

    QList<Session> sessions;
    try {
        sessions = SessionStore::standard().loadAll();
    } catch (const std::exception& error) {
        // The day's hours come from the runner alone.
        qCWarning(lcSummaries) << "day end: sessions unreadable:" << error.what();
    }

    std::optional<QList<RuddoTiming>> timings;
    QHash<QString, QString> names;
    if (m_services.runner.hasKeyFile()) {
        // The three requests are in flight together; their replies are taken in this order.
        QMap<QString, QString> timingsQuery;
        timingsQuery.insert(u"limit"_s, u"1000"_s);
        QMap<QString, QString> runsQuery;
        runsQuery.insert(u"since"_s, ruddoSince(now, zone));
        runsQuery.insert(u"limit"_s, u"100"_s);
        RunnerClient& runner = m_services.runner;
        QCoro::Task<std::optional<QByteArray>> timingsAsked
            = runner.read(u"timings"_s, std::move(timingsQuery));
        QCoro::Task<std::optional<QByteArray>> projectsAsked = runner.read(u"projects"_s);
        QCoro::Task<std::optional<QByteArray>> runsAsked
            = runner.read(u"runs"_s, std::move(runsQuery));

        const std::optional<QByteArray> timingsReply = co_await timingsAsked;
        if (timingsReply)
            timings = parseTimings(*timingsReply);
        const std::optional<QByteArray> projectsReply = co_await projectsAsked;
        if (projectsReply)
            names = projectNames(*projectsReply);
        if (!timings)
            summary.notes.append(runnerNote);
        const std::optional<QByteArray> runsReply = co_await runsAsked;
        if (runsReply) {
            const RunCounts counts = runCounts(*runsReply, now, zone);
            summary.runsOK = counts.ok;
            summary.runsFailed = counts.failed;
        }
    }

    const QDate today = calendar.local(now).date();
    summary.projects = projectHours(timings, names, sessions, calendar.startOfDay(today),
        calendar.startOfDay(today.addDays(1)));
    const QDateTime weekStart = calendar.startOfWeek(now);
    summary.week = projectHours(timings, names, sessions, weekStart,
        calendar.startOfDay(calendar.local(weekStart).date().addDays(7)));

    std::optional<QList<DayEvent>> hubEvents;
    if (m_services.hub.isConnected()) {
        try {
            QCoro::Task<QStringList> closing = m_services.hub.ticketsClosedToday();
            summary.ticketsClosed = co_await closing;
        } catch (const std::exception&) {
            summary.notes.append(hubNote);
        }
        try {
            QCoro::Task<OrbelineHome> reading = m_services.hub.home();
            const OrbelineHome home = co_await reading;
            hubEvents = home.events;
        } catch (const std::exception& error) {
            // Tomorrow shows without the hub's events.
            qCInfo(lcSummaries) << "day end: hub events unread:" << error.what();
        }
    }

    // The same wall-clock time on the next day. The calendar's and the hub's events are never
    // merged.
    const QDateTime tomorrow = calendar.local(now).addDays(1);
    QCoro::Task<std::optional<QList<DayEvent>>> reading
        = MorningModel::calendarEvents(m_services.calendar, tomorrow);
    std::optional<QList<DayEvent>> events = co_await reading;
    if (!events)
        events = hubEvents;
    summary.tomorrow = eventsOn(events.value_or(QList<DayEvent> {}), tomorrow, zone);
    co_return summary;
}

std::optional<DayEndModel::OdrinStamp> DayEndModel::odrinStamp(const QDateTime& now) const
{
    const QFileInfo file(OdrinTasks::fileURL());
    if (!file.isFile())
        return std::nullopt;
    return OdrinStamp { file.lastModified().toMSecsSinceEpoch(), file.size(),
        OdrinTasks::day(now, m_services.zone.zone),
        m_services.defaults.string(QString(OdrinSeen::key)) };
}

void DayEndModel::rememberOdrin(const QDateTime& now)
{
    // Each minute, most often with the same export: it is read again only once it changed.
    const std::optional<OdrinStamp> stamp = odrinStamp(now);
    if (stamp && stamp == m_odrinRemembered)
        return;
    m_odrinRemembered.reset();
    const std::optional<OdrinTasks> exported = OdrinTasks::load(OdrinTasks::fileURL());
    if (!exported)
        return;
    // The stored list is decoded again only when its text changed.
    const std::optional<QString> stored = m_services.defaults.string(QString(OdrinSeen::key));
    if (!m_seen || m_seen->first != stored)
        m_seen = { stored, OdrinSeen::read(m_services.defaults) };
    OdrinSeen after = m_seen->second;
    after.update(*exported, now, m_services.zone.zone);
    if (after != m_seen->second) {
        const QString text = QString::fromUtf8(after.toJson());
        m_services.defaults.set(QString(OdrinSeen::key), text);
        m_seen = { text, std::move(after) };
    }
    // The file as it was before it was read: a change made meanwhile is read next time.
    if (stamp) {
        m_odrinRemembered = stamp;
        m_odrinRemembered->stored = m_services.defaults.string(QString(OdrinSeen::key));
    }
}

std::optional<QString> DayEndModel::taskNotePath(
    const QString& exportFolder, const OdrinTasks::Item& task)
{
    if (!staysBelow(task.vault) || !staysBelow(task.note))
        return std::nullopt;
    const QString path = exportFolder + u'/' + task.vault + u'/' + task.note + u".md"_s;
    if (!isInside(path, exportFolder))
        return std::nullopt;
    return path;
}

QStringList DayEndModel::odrinDone(const QDateTime& now)
{
    const QTimeZone zone = m_services.zone.zone;
    rememberOdrin(now);
    const std::optional<OdrinTasks> exported = OdrinTasks::load(OdrinTasks::fileURL());
    // An export that lists its own done tasks is taken at its word.
    if (const std::optional<QStringList> texts = odrinDoneTexts(exported, now, zone))
        return *texts;
    if (!exported || !exported->isCurrent(now, zone))
        return {};
    const std::optional<QString> stored = m_services.defaults.string(QString(OdrinSeen::key));
    if (!stored)
        return {};
    const std::optional<OdrinSeen> seen = OdrinSeen::fromJson(stored->toUtf8());
    if (!seen)
        return {};

    const QString folder = QFileInfo(OdrinTasks::fileURL()).absolutePath();
    QStringList done;
    for (const OdrinTasks::Item& task : seen->gone(*exported)) {
        // A note that would lie outside the export's folder is never opened, and its task is
        // not counted.
        const std::optional<QString> path = taskNotePath(folder, task);
        if (!path)
            continue;
        // A note that cannot be read any more counts as done: it went with its task.
        const std::optional<QString> note = readUtf8(FileStore::read(*path));
        if (!note || isTicked(task.text, *note))
            done.append(task.text);
    }
    return done;
}

void DayEndModel::noteInOdrin()
{
    const std::optional<QString> app = m_services.workspace.application(bundleID(VunApp::odrin));
    if (!m_summary || !app) {
        beep();
        return;
    }
    const QTimeZone zone = m_services.zone.zone;
    const QString folder = TavioHome::documents() + u'/' + sandbox;
    const QString notes = folder + u'/' + journal;
    const QString path = notes + u'/' + OdrinDailyNote::fileName(m_summary->day, zone);
    // The note is written only inside the sandbox: a journal linked elsewhere is refused
    // before anything is made there, and again once the folder exists.
    if (!isInside(path, folder)) {
        beep();
        return;
    }
    try {
        FileStore::makeDir(notes);
    } catch (const std::exception&) {
        beep();
        return;
    }
    if (!isInside(path, folder)) {
        beep();
        return;
    }

    const FileStore::Read existing = FileStore::read(path);
    std::optional<QString> text;
    if (existing.state != FileStore::Read::State::Missing) {
        // An existing note is never replaced by a fresh one.
        text = readUtf8(existing);
        if (!text) {
            beep();
            return;
        }
    }
    const std::optional<QString> templateText
        = readUtf8(FileStore::read(folder + u'/' + templatePath));
    const QString fresh = OdrinDailyNote::fresh(m_summary->day, templateText, zone);
    const QString block = dayEndMarkdown(*m_summary, zone);
    const QString written = appendingToNote(text, fresh, block);
    // The note keeps its own permissions; a new one is an ordinary document.
    const QFileDevice::Permissions permissions
        = text ? QFileInfo(path).permissions() : FileStore::publicFile;
    try {
        FileStore::writeAtomic(path, written.toUtf8(), permissions);
    } catch (const std::exception&) {
        beep();
        return;
    }
    setNoted(true);
    m_services.workspace.open(todayNote, *app);
}
