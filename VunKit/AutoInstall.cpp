#include "VunKit/AutoInstall.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace AutoInstall {

bool shouldInstallNow(double idleSeconds, bool canRestart)
{
    return idleSeconds >= idleThreshold && canRestart;
}

std::optional<QString> note(const std::optional<QString>& current, const Defaults& defaults)
{
    if (!current)
        return {};
    const auto installed = defaults.string(versionKey);
    if (!installed || *installed != *current)
        return {};
    const auto date = defaults.date(dateKey);
    if (!date)
        return {};
    const QLocale french(QLocale::French, QLocale::France);
    const QString when = french.toString(date->toLocalTime(), u"d MMM 'à' HH:mm"_s);
    return u"Mise à jour installée automatiquement (%1, %2)"_s.arg(*current, when);
}

} // namespace AutoInstall

AutoInstaller::AutoInstaller(Defaults& defaults, IdleTime idleSeconds, Guard canRestartNow,
    std::chrono::milliseconds interval, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_idleSeconds(std::move(idleSeconds))
    , m_canRestartNow(std::move(canRestartNow))
{
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, &AutoInstaller::onTick);
}

void AutoInstaller::hold(const QString& version, std::function<void()> install)
{
    m_timer.stop();
    m_version = version;
    m_install = std::move(install);
    m_timer.start();
}

std::optional<QString> AutoInstaller::heldVersion() const
{
    if (!isHolding())
        return {};
    return m_version;
}

void AutoInstaller::onTick()
{
    const double idle = m_idleSeconds ? m_idleSeconds().value_or(0) : 0;
    // The guard is asked at every tick, whatever the idle time.
    const bool canRestart = m_canRestartNow ? m_canRestartNow() : false;
    if (!AutoInstall::shouldInstallNow(idle, canRestart))
        return;
    m_timer.stop();
    m_defaults.set(AutoInstall::versionKey, m_version);
    m_defaults.set(AutoInstall::dateKey, QDateTime::currentDateTimeUtc());
    // The action may quit the process: take it out first.
    const auto install = std::move(m_install);
    m_install = nullptr;
    if (install)
        install();
}
