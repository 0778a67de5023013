#pragma once

#include "Base/Defaults.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

// When an update downloaded in the background may be installed, and what the settings say of it.
namespace AutoInstall {
inline constexpr double idleThreshold = 120;
inline const QString versionKey = QStringLiteral("VunAutoInstalledVersion");
inline const QString dateKey = QStringLiteral("VunAutoInstalledDate");

// Away for two minutes at least, and nothing lost by a restart.
bool shouldInstallNow(double idleSeconds, bool canRestart);
// "Mise à jour installée automatiquement (<version>, <date>)" while the running version is the
// one installed while the user was away; nothing otherwise.
std::optional<QString> note(const std::optional<QString>& current, const Defaults& defaults);
} // namespace AutoInstall

// Holds one downloaded update and installs it once the user has been away long enough and the
// application says a restart loses nothing. Checked once a minute, never at the moment of the
// hand-over. GUI thread only.
class AutoInstaller : public QObject {
    Q_OBJECT
public:
    using Guard = std::function<bool()>;
    // Seconds since the last input; nothing when the session cannot tell, which never installs.
    using IdleTime = std::function<std::optional<double>()>;

    AutoInstaller(Defaults& defaults, IdleTime idleSeconds, Guard canRestartNow,
        std::chrono::milliseconds interval = std::chrono::seconds(60), QObject* parent = nullptr);

    const Guard& canRestartNow() const { return m_canRestartNow; }
    void setCanRestartNow(Guard guard) { m_canRestartNow = std::move(guard); }

    // Holds this update in place of any held before, whose install action is dropped.
    void hold(const QString& version, std::function<void()> install);
    bool isHolding() const { return m_timer.isActive(); }
    std::optional<QString> heldVersion() const;

private:
    void onTick();

    Defaults& m_defaults;
    IdleTime m_idleSeconds;
    Guard m_canRestartNow;
    QTimer m_timer;
    QString m_version;
    std::function<void()> m_install;
};
