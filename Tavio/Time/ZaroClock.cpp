#include "Tavio/Time/ZaroClock.h"

#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Platform/Idle.h"
#include "Platform/Workspace.h"
#include "Time/TimeReport.h"
#include "Time/Tracker.h"
#include "Time/Zaro.h"

#include <QFile>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <QCoroNetworkReply>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcZaro, "fr.vun.tavio.zaro")

namespace {

// The status of an HTTP answer that came whole; nothing when the runner could not be reached,
// timed out, or broke the answer off.
std::optional<int> answeredStatus(const QNetworkReply& reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return std::nullopt;
    // Errors below 200 are those of the connection; the others mirror the status.
    const int error = int(reply.error());
    if (error > 0 && error < 200)
        return std::nullopt;
    return status.toInt();
}

// Waits for the reply; nothing when the clock went away meanwhile (the reply with it).
QCoro::Task<std::optional<int>> finish(QPointer<QNetworkReply> reply, QByteArray* body = nullptr)
{
    co_await reply.data();
    if (!reply)
        co_return std::nullopt;
    reply->deleteLater();
    const std::optional<int> status = answeredStatus(*reply);
    if (status && body)
        *body = reply->readAll();
    co_return status;
}

} // namespace

QString ZaroClockSettings::defaultKeyPath()
{
    return RunnerClient::keyPath();
}

QString ZaroClockSettings::defaultDatabase()
{
    return Zaro::stateDB();
}

ZaroClock::ZaroClock(Idle& idle, Workspace& workspace, Defaults& defaults, Clock& clock,
    Settings settings, QObject* parent)
    : QObject(parent)
    , m_idle(idle)
    , m_workspace(workspace)
    , m_defaults(defaults)
    , m_time(clock)
    , m_settings(std::move(settings))
    , m_clock(m_settings.maxGap)
{
}

bool ZaroClock::canStart() const
{
    return QFile::exists(m_settings.keyPath)
        && m_workspace.hasApplication(QLatin1String(Zaro::bundleID));
}

void ZaroClock::start()
{
    if (m_sampler)
        return;
    m_sampler = new QTimer(this);
    m_sampler->setInterval(m_settings.sampleIntervalMs);
    connect(m_sampler, &QTimer::timeout, this, &ZaroClock::sample);
    m_sampler->start();
    m_sender = new QTimer(this);
    m_sender->setInterval(m_settings.sendIntervalMs);
    // The task runs on by itself; nothing it does throws.
    connect(m_sender, &QTimer::timeout, this, [this] { send(); });
    m_sender->start();
}

void ZaroClock::sample()
{
    const std::optional<double> idle = m_idle.secondsSinceLastInput();
    const std::optional<QString> front = frontID(m_workspace);
    const double limit = idleLimitSeconds(m_defaults.integer(u"timer.idleMinutes"_s));
    std::optional<QString> folder;
    // An idle time the session cannot tell counts as away: no time is counted unseen.
    if (front == QLatin1String(Zaro::bundleID) && idle && *idle < limit)
        folder = Zaro::frontFolder(m_settings.database, m_settings.busyTimeoutMs);
    m_clock.sample(folder, m_time.now());
}

std::optional<QNetworkRequest> ZaroClock::request(const QString& path) const
{
    const std::optional<QString> key = RunnerClient::readKey(m_settings.keyPath);
    if (!key)
        return std::nullopt;
    // A line break inside the key would end the header and start another.
    for (const QChar c : *key)
        if (c.category() == QChar::Other_Control)
            return std::nullopt;
    QNetworkRequest request = RunnerClient::request(RunnerClient::appended(m_settings.api, path),
        *key, m_settings.requestTimeoutMs, RunnerClient::Source::unnamed);
    // The key must not follow a redirect to another host.
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    return request;
}

QCoro::Task<> ZaroClock::send()
{
    QPointer<ZaroClock> self(this);
    const QList<FolderTime> stretches = m_clock.take();
    QList<FolderTime> kept;
    for (const FolderTime& stretch : stretches) {
        const bool delivered = co_await post(timingBody(stretch));
        if (!self)
            co_return;
        if (!delivered)
            kept.append(stretch);
    }
    if (kept.isEmpty())
        co_return;
    qCInfo(lcZaro, "Ruddo unreachable: %lld Zaro blocks kept", qlonglong(kept.size()));
    m_clock.putBack(kept);
}

QCoro::Task<QList<QPair<QString, QString>>> ZaroClock::projects()
{
    std::optional<QNetworkRequest> get = request(u"projects"_s);
    if (!get)
        co_return {};
    QByteArray body;
    const std::optional<int> status = co_await finish(m_network.get(*get), &body);
    if (status != 200)
        co_return {};
    co_return projectList(body);
}

QCoro::Task<bool> ZaroClock::post(Json record)
{
    std::optional<QNetworkRequest> post = request(u"timings"_s);
    if (!post)
        co_return false;
    post->setRawHeader("Content-Type", "application/json");
    const std::optional<int> status
        = co_await finish(m_network.post(*post, JsonWriter::write(record)));
    co_return status == 201;
}

QCoro::Task<> ZaroClock::loadCosts()
{
    std::optional<QNetworkRequest> get = request(u"costs/by-project"_s);
    if (!get) {
        setCostsError(u"Ruddo n'est pas configuré (clé ~/.config/zulk/api_key absente)."_s);
        co_return;
    }
    QPointer<ZaroClock> self(this);
    QByteArray body;
    const std::optional<int> status = co_await finish(m_network.get(*get), &body);
    if (!self)
        co_return;
    if (!status) {
        setCostsError(u"Ruddo ne répond pas."_s);
        co_return;
    }
    if (*status != 200) {
        setCostsError(
            u"Ruddo ne connaît pas encore le coût par projet (version à mettre à jour)."_s);
        co_return;
    }
    setCosts(parseCosts(body));
    setCostsError(std::nullopt);
}

void ZaroClock::setCosts(const QList<ProjectCost>& costs)
{
    if (costs == m_costs)
        return;
    m_costs = costs;
    Q_EMIT costsChanged();
}

void ZaroClock::setCostsError(const std::optional<QString>& error)
{
    if (error == m_costsError)
        return;
    m_costsError = error;
    Q_EMIT costsErrorChanged();
}
