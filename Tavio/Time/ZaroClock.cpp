#include "Tavio/Time/ZaroClock.h"

#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Platform/Idle.h"
#include "Platform/Workspace.h"
#include "Runner/RunnerClient.h"
#include "Time/TimeReport.h"
#include "Time/Tracker.h"
#include "Time/Zaro.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcZaro, "fr.vun.tavio.zaro")

QString ZaroClockSettings::defaultDatabase()
{
    return Zaro::stateDB();
}

ZaroClock::ZaroClock(Idle& idle, Workspace& workspace, Defaults& defaults, Clock& clock,
    RunnerClient& runner, Settings settings, QObject* parent)
    : QObject(parent)
    , m_idle(idle)
    , m_workspace(workspace)
    , m_defaults(defaults)
    , m_time(clock)
    , m_runner(runner)
    , m_settings(std::move(settings))
    , m_clock(m_settings.maxGap)
{
}

bool ZaroClock::canStart() const
{
    return m_runner.hasKeyFile() && m_workspace.hasApplication(QLatin1String(Zaro::bundleID));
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

QCoro::Task<> ZaroClock::send()
{
    QPointer<ZaroClock> self(this);
    const QList<FolderTime> stretches = m_clock.take();
    QList<FolderTime> kept;
    for (const FolderTime& stretch : stretches) {
        QCoro::Task<bool> posting = m_runner.postTiming(timingBody(stretch));
        const bool delivered = co_await posting;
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
