#pragma once

#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Notifications/NotificationSource.h"
#include "Notifications/SourcesConfig.h"
#include "Sources/Ntfy.h"
#include "Sources/Reachability.h"
#include "Sources/Sleeper.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QNetworkReply;
class SecretStore;

// The ntfy push stream as a notification source: one long GET read line by line, resumed from
// the server's cursor, reconnected with a doubling pause (1 s up to 300 s) and at once when the
// network comes back. Lives on the main thread.
class NtfySource final : public QObject, public NotificationSource {
    Q_OBJECT
public:
    using MonitorFactory = std::function<std::unique_ptr<Reachability>()>;

    // The longest wait for data on the stream.
    static constexpr int transferTimeoutMs = 120'000;
    // A connection that read "open" and lasted longer than this resets the pause.
    static constexpr qint64 healthyMs = 30'000;
    static constexpr qint64 maxDelaySeconds = 300;

    // The token is read from secrets (service "tavio", account "ntfy") at every connection.
    // Without an item the stream goes without a token; while the store is locked or does not
    // answer, no connection is made and the attempt is retried after its pause.
    NtfySource(NtfyConfig config, SecretStore& secrets, Defaults& defaults, Clock& clock,
        Sleeper& sleeper, MonitorFactory monitor = &Reachability::system,
        QObject* parent = nullptr);
    ~NtfySource() override;

    QString name() const override;
    void start(EmitFn emitFn) override;
    void stop() override;

    const NtfyConfig& config() const { return m_config; }
    bool isRunning() const { return m_running; }
    // What the last network update said; true before any.
    bool isOnline() const { return m_online; }

    // A stored secret as trimmed UTF-8 text; nothing when absent or blank. A store that is
    // locked or does not answer throws SecretStoreFailure.
    static std::optional<QString> keychain(
        SecretStore& secrets, const QString& service, const QString& account);

private:
    enum class Outcome { opened, closed, failed };
    struct Connection;

    void connect();
    void runAttempt(quint64 loop);
    void stream(quint64 loop);
    void finishAttempt(quint64 loop, Outcome outcome);
    void onReadyRead();
    void onFinished();
    void readLines(bool atEnd);
    void handleLine(const QByteArray& line);
    void endConnection(Outcome outcome);
    void dropConnection();
    void onPathUpdate(bool up);
    NtfyCursor loadCursor(const QString& key) const;
    void saveCursor(const QString& key, const std::optional<QString>& id, qint64 time);

    NtfyConfig m_config;
    SecretStore& m_secrets;
    Defaults& m_defaults;
    Clock& m_clock;
    Sleeper& m_sleeper;
    MonitorFactory m_monitorFactory;

    QNetworkAccessManager m_network;
    std::unique_ptr<Reachability> m_monitor;
    std::unique_ptr<Connection> m_connection;
    EmitFn m_emit;
    bool m_online = true;
    bool m_running = false;
    // Bumped by every connect() and stop(): pauses and replies of an older loop do nothing.
    quint64 m_loop = 0;
    // Bumped by every start() and stop(): queued notifications of an older run are dropped.
    quint64 m_run = 0;
    qint64 m_delaySeconds = 1;
    qint64 m_attemptStartMs = 0;
};
