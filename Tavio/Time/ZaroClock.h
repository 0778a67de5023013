#pragma once

#include "Time/FolderClock.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

class Clock;
class Defaults;
class Idle;
class QTimer;
class RunnerClient;
class Workspace;

// Where the terminal clock reads and sends, and how often; tests shorten the times.
struct ZaroClockSettings {
    static QString defaultDatabase();

    QString database = defaultDatabase();
    int sampleIntervalMs = 30'000;
    int sendIntervalMs = 300'000;
    int busyTimeoutMs = 200;
    // Longest time between two samples that still counts, in seconds.
    double maxGap = 90;
};

// The terminal clock: samples the Zaro terminal's working folder while it is in front and the
// user is active, and delivers the stretches to the agent runner as time logs. It lives on the
// main thread.
class ZaroClock : public QObject {
    Q_OBJECT

public:
    using Settings = ZaroClockSettings;

    // The runner must outlive the clock.
    ZaroClock(Idle& idle, Workspace& workspace, Defaults& defaults, Clock& clock,
        RunnerClient& runner, Settings settings = {}, QObject* parent = nullptr);

    const FolderClock& clock() const { return m_clock; }
    const Settings& settings() const { return m_settings; }

    // The runner's key file exists and the terminal is installed: the clock may be started.
    bool canStart() const;
    // Arms the sampling and sending timers; only the first call does anything.
    void start();

    // Delivers the pending stretches one after the other; those the runner did not store with
    // a 201 are put back ahead of what was gathered meanwhile.
    QCoro::Task<> send();

private:
    void sample();

    Idle& m_idle;
    Workspace& m_workspace;
    Defaults& m_defaults;
    Clock& m_time;
    RunnerClient& m_runner;
    Settings m_settings;
    FolderClock m_clock;
    QTimer* m_sampler = nullptr;
    QTimer* m_sender = nullptr;
};
