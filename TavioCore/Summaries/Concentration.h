#pragma once

#include <QDateTime>
#include <QLatin1String>
#include <QList>
#include <QString>

#include <optional>

// A focus period: while it runs, only urgent notices pass. A plain value; the assistant keeps
// its end in the defaults, arms it and ends the period.
struct Concentration {
    // The end of the running period; absent when none runs. It may lie in the past between the
    // end and the assistant's clean-up.
    std::optional<QDateTime> until;

    // The lengths offered, in minutes.
    static QList<int> choices() { return { 25, 50 }; }
    // The defaults key of the end, in seconds since 1970 as a number.
    static constexpr QLatin1String untilKey { "concentration.until" };

    // True exactly when the end is later than now.
    bool isOn(const QDateTime& now) const;
    void start(int minutes, const QDateTime& now);
    void stop() { until.reset(); }
    // The time left as "m:ss" (minutes unbounded), rounded up to the second; nothing when no
    // period runs.
    std::optional<QString> countdown(const QDateTime& now) const;

    bool operator==(const Concentration& other) const = default;
};
