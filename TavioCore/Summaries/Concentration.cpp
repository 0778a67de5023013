#include "Summaries/Concentration.h"

#include <cmath>

bool Concentration::isOn(const QDateTime& now) const
{
    return until && *until > now;
}

void Concentration::start(int minutes, const QDateTime& now)
{
    until = now.addSecs(qint64(minutes) * 60);
}

std::optional<QString> Concentration::countdown(const QDateTime& now) const
{
    if (!isOn(now))
        return std::nullopt;
    const qint64 ms = now.msecsTo(*until);
    const qint64 seconds = (ms + 999) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
