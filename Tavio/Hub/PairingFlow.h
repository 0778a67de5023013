#pragma once

#include "Hub/Pairing.h"
#include "Notifications/SourcesConfig.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <functional>
#include <optional>

class Defaults;
class Informer;
class InternalNotifications;
class PairingWindow;
class QMessageBox;
class SecretStore;

// Pairs this computer with the user's hub account from a "tavio://pair" link: exchanges the
// link's one-time code at the hub for the push settings and tokens, asks the user unless the
// link answers a connect action of ours, stores what the hub gave and reports the outcome.
class PairingFlow : public QObject {
    Q_OBJECT

public:
    // Restarts the push stream with the saved settings.
    using RestartNtfy = std::function<void(const NtfyConfig&)>;
    // Answers the confirmation for a test: it gets the shown box and clicks one of its buttons.
    using Answer = std::function<void(QMessageBox&)>;

    static constexpr int exchangeTimeoutMs = 15000;

    // The outcome is announced through notifications; a link carrying the state the window
    // expects pairs without a question, and closes it. An exchange address, which only tests
    // give, receives the exchange in place of the link's hub; it must be https, or http to
    // 127.0.0.1 or ::1, else the link's hub is used.
    PairingFlow(SecretStore& secrets, Defaults& defaults, InternalNotifications& notifications,
        PairingWindow& window, std::optional<QUrl> exchange = std::nullopt,
        QObject* parent = nullptr);
    ~PairingFlow() override;

    // Starts the pairing of one link and returns at once; the outcome is a glance through the
    // assistant (when it is still there) and tavioPaired or tavioPairingFailed.
    void run(const QString& link, Informer* assistant, RestartNtfy restartNtfy);
    // The task run() starts; it never throws.
    QCoro::Task<> pair(QString link, QPointer<Informer> assistant, RestartNtfy restartNtfy);

    // Tests answer the confirmation themselves.
    void setAnswer(Answer answer) { m_answer = std::move(answer); }

private:
    QCoro::Task<Pairing::Settings> exchange(Pairing::Link link);
    // Whether the pairing may go on: unasked within the window for its own state, else the
    // user's answer.
    QCoro::Task<bool> accepted(std::optional<QString> state, std::optional<QString> user);
    QCoro::Task<bool> confirm(std::optional<QString> user);
    void store(const Pairing::Link& link, const Pairing::Settings& settings,
        const QPointer<Informer>& assistant, const RestartNtfy& restartNtfy);
    void fail(const QPointer<Informer>& assistant, const QString& text);
    QUrl exchangeAddress(const QUrl& hub) const;

    SecretStore& m_secrets;
    Defaults& m_defaults;
    InternalNotifications& m_notifications;
    PairingWindow& m_window;
    QNetworkAccessManager m_network;
    std::optional<QUrl> m_exchange;
    Answer m_answer;
};
