#pragma once

#include "Base/Json.h"
#include "Runner/RunnerClient.h"
#include "Time/FolderClock.h"
#include "Time/ProjectCost.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <optional>

class Clock;
class Defaults;
class Idle;
class QTimer;
class Workspace;

// Where the terminal clock reads and sends, and how often; tests shorten the times.
struct ZaroClockSettings {
    static QString defaultKeyPath();
    static QString defaultDatabase();

    // The runner's API base, without a trailing "/".
    QUrl api = RunnerClient::apiURL();
    // The runner's bearer key, read anew for every request.
    QString keyPath = defaultKeyPath();
    QString database = defaultDatabase();
    int sampleIntervalMs = 30'000;
    int sendIntervalMs = 300'000;
    int requestTimeoutMs = 10'000;
    int busyTimeoutMs = 200;
    // Longest time between two samples that still counts, in seconds.
    double maxGap = 90;
};

// The terminal clock: samples the Zaro terminal's working folder while it is in front and the
// user is active, and delivers the stretches to the agent runner as time logs. It also carries
// the runner's project list, time-log post and costs. It lives on the main thread.
class ZaroClock : public QObject {
    Q_OBJECT

public:
    using Settings = ZaroClockSettings;

    ZaroClock(Idle& idle, Workspace& workspace, Defaults& defaults, Clock& clock,
        Settings settings = {}, QObject* parent = nullptr);

    const QList<ProjectCost>& costs() const { return m_costs; }
    // Why the last load of the costs failed, in French; nothing after a successful load.
    const std::optional<QString>& costsError() const { return m_costsError; }
    const FolderClock& clock() const { return m_clock; }
    const Settings& settings() const { return m_settings; }

    // The runner's key file exists and the terminal is installed: the clock may be started.
    bool canStart() const;
    // Arms the sampling and sending timers; only the first call does anything.
    void start();

    // Delivers the pending stretches one after the other; those the runner did not store with
    // a 201 are put back ahead of what was gathered meanwhile.
    QCoro::Task<> send();
    // The runner's projects (id, name) in the natural order of their names; empty on failure.
    QCoro::Task<QList<QPair<QString, QString>>> projects();
    // Posts one time-log record; true only when the runner answers 201.
    QCoro::Task<bool> post(Json record);
    // Refreshes the costs, or sets costsError and keeps the previous costs.
    QCoro::Task<> loadCosts();

Q_SIGNALS:
    void costsChanged();
    void costsErrorChanged();

private:
    void sample();
    // A request to the runner with its key; nothing when the key file is missing or empty.
    std::optional<QNetworkRequest> request(const QString& path) const;
    void setCosts(const QList<ProjectCost>& costs);
    void setCostsError(const std::optional<QString>& error);

    Idle& m_idle;
    Workspace& m_workspace;
    Defaults& m_defaults;
    Clock& m_time;
    Settings m_settings;
    QList<ProjectCost> m_costs;
    std::optional<QString> m_costsError;
    FolderClock m_clock;
    QTimer* m_sampler = nullptr;
    QTimer* m_sender = nullptr;
    QNetworkAccessManager m_network;
};
