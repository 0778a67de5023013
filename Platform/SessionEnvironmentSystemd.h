#pragma once

#include "Base/ProgramRun.h"
#include "Platform/SessionEnvironment.h"

// The user's systemd manager ("systemctl --user") and the session bus's activation
// environment. Each value is its own "NAME=value" argument; no shell is involved.
class SessionEnvironmentSystemd final : public SessionEnvironment {
public:
    explicit SessionEnvironmentSystemd(int timeoutMs = ProgramRun::defaultTimeoutMs)
        : m_timeoutMs(timeoutMs)
    {
    }

    std::optional<QMap<QString, QString>> read() override;
    void set(const QList<QPair<QString, QString>>& values) override;
    bool hasUnit(const QString& unit) override;
    void restart(const QString& unit) override;

    // One line of "show-environment", whose values may be quoted the shell's way.
    static std::optional<QPair<QString, QString>> parseLine(const QString& line);

private:
    int m_timeoutMs;
};
