#pragma once

#include "Platform/CalendarSource.h"

#include <QFuture>
#include <QTimeZone>

#include <chrono>
#include <memory>

// The desktop's calendar store, evolution-data-server on the session bus, read with libecal:
// every enabled calendar of its registry, recurrences and time zones expanded by the store.
// libecal's calls block, so they run on a thread of their own with its own GLib main context;
// the GUI thread only waits for their answers, each for a bounded time.
class CalendarStoreEds final : public CalendarSource {
public:
    struct Timeouts {
        // The registry's first answer: a bus service that is slow to start, or that hangs,
        // leaves the calendars to the other sources after this.
        std::chrono::milliseconds connect { 8000 };
        // One reading of every calendar.
        std::chrono::milliseconds read { 15000 };
        // A store that did not answer is asked again, at the next use, after this.
        std::chrono::milliseconds retry { 60000 };
    };

    // Floating times are read in the local zone. Asks the registry at once, on its thread.
    explicit CalendarStoreEds(QTimeZone local = QTimeZone::systemTimeZone());
    CalendarStoreEds(QTimeZone local, Timeouts timeouts);
    ~CalendarStoreEds() override;

    // Full access once the registry has answered on the session bus; denied when it did not
    // (no store, no bus, or no answer in time); not determined while the first question runs.
    Access access() override;
    QCoro::Task<Access> requestAccess() override;
    // The enabled calendars' occurrences, each calendar in turn (by name); a calendar that
    // cannot be read is skipped with a log line. Nothing without full access.
    QCoro::Task<QList<Event>> events(QDateTime start, QDateTime end) override;

private:
    struct Worker;
    void probe();
    void giveUp();

    Timeouts m_timeouts;
    std::shared_ptr<Worker> m_worker;
    QFuture<bool> m_probe;
    std::chrono::steady_clock::time_point m_probed;
};
