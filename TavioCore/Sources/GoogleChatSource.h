#pragma once

#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Base/Failure.h"
#include "Notifications/NotificationSource.h"
#include "Notifications/SourcesConfig.h"
#include "Sources/GoogleChat.h"
#include "Sources/Sleeper.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QUrl>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

class SecretStore;

// Google Chat as a notification source: polls the user's spaces with the REST API, one cursor
// per space in "gchat.cursors", and hands each new message on as a notification. Signs in once
// through the browser (OAuth for native apps, RFC 8252, with PKCE, RFC 7636); the refresh token
// lives in the secret store (service "tavio", account "google"). Lives on the main thread.
class GoogleChatSource final : public QObject, public NotificationSource {
    Q_OBJECT
public:
    // Where Google is reached; only tests give other addresses.
    struct Endpoints {
        QUrl authorization; // base of "/o/oauth2/v2/auth"
        QUrl token; // base of "/token"
        QUrl api; // base of "v1/…", ending in "/"

        static Endpoints google();
        QUrl authorizationURL() const;
        QUrl tokenURL() const;
    };

    // The token endpoint's reply.
    struct TokenResponse {
        QString access_token;
        std::optional<qint64> expires_in = std::nullopt;
        std::optional<QString> refresh_token = std::nullopt;
        std::optional<QString> id_token = std::nullopt;

        static std::optional<TokenResponse> fromJson(const QJsonValue& value);
    };

    // The failures of the Google Chat code.
    class ChatError : public Failure {
    public:
        enum class Kind { http, badRedirect, signedOut };

        // status 0: no HTTP reply; detail then says why. body: the reply's first 300 bytes.
        static ChatError http(int status, const QByteArray& body, const QString& detail = {});
        static ChatError badRedirect(const QString& text);
        static ChatError signedOut();

        Kind kind() const { return m_kind; }
        int status() const { return m_status; }
        QString body() const { return m_body; }
        QString text() const { return m_text; }
        QString description() const override;

    private:
        ChatError(Kind kind)
            : m_kind(kind)
        {
        }
        Kind m_kind;
        int m_status = 0;
        QString m_body;
        QString m_text; // badRedirect's reason, or the transport's detail
    };

    using Opener = std::function<void(const QUrl&)>;

    // What a sign-in talks to.
    struct SignInContext {
        SecretStore& secrets;
        // Opens an address in the default browser; called on the main thread, not awaited.
        Opener open;
        Defaults& defaults;
        Endpoints endpoints = Endpoints::google();
        std::chrono::milliseconds redirectWait = std::chrono::minutes(5);
    };

    // A number drawn uniformly from [0, 1).
    using Random = std::function<double()>;

    static constexpr qint64 maxDelaySeconds = 600;
    static constexpr int pagesPerSpace = 10;

    GoogleChatSource(GoogleChatConfig config, SecretStore& secrets, Defaults& defaults,
        Clock& clock, Sleeper& sleeper, Endpoints endpoints = Endpoints::google(),
        Random random = {}, QObject* parent = nullptr);
    ~GoogleChatSource() override;

    QString name() const override;
    // Stops this source's loop and any other Google Chat source still polling, then polls.
    void start(EmitFn emitFn) override;
    void stop() override;

    const GoogleChatConfig& config() const { return m_config; }
    // False once stopped, or after the sign-in was found missing or revoked.
    bool isPolling() const { return m_polling; }

    // The waiting time between two good polls, in seconds.
    static qint64 baseInterval(const GoogleChatConfig& config);

    // Signs in through the browser and a one-shot listener on 127.0.0.1, then stores the
    // refresh token and "gchat.me". Throws ChatError, LoopbackFailure, MessageFailure (an
    // unreadable reply) or the store's failure; stores nothing then.
    static QCoro::Task<> signIn(GoogleChatConfig config, SignInContext context);

    // One POST of form fields to the token endpoint.
    static QCoro::Task<TokenResponse> postToken(
        QMap<QString, QString> fields, QUrl tokenURL, QNetworkAccessManager& network);
    // application/x-www-form-urlencoded, with "+" always written "%2B".
    static QByteArray formBody(const QMap<QString, QString>& fields);

    // The stored refresh token; nothing when no item (or an empty one) is stored. A locked or
    // unreachable store throws SecretStoreFailure: that is no sign-out.
    static std::optional<QString> readRefreshToken(SecretStore& secrets);

private:
    using Query = QList<QPair<QString, QString>>;
    struct SleepAwaiter;

    QCoro::Task<> run(quint64 run);
    QCoro::Task<> tick(QString since, quint64 run);
    QCoro::Task<QList<GoogleChat::Space>> listSpaces(quint64 run);
    QCoro::Task<QJsonObject> get(QString path, Query query, quint64 run, bool retried = false);
    QCoro::Task<QString> token(quint64 run);
    QCoro::Task<> sleep(qint64 ms, quint64 run);
    void wake();
    void checkRunning(quint64 run) const;
    void schedule(const TavioNotification& notification);
    QVariantMap readCursors() const;

    GoogleChatConfig m_config;
    SecretStore& m_secrets;
    Defaults& m_defaults;
    Clock& m_clock;
    Sleeper& m_sleeper;
    Endpoints m_endpoints;
    Random m_random;
    QNetworkAccessManager m_network;

    EmitFn m_emit;
    bool m_polling = false;
    // Bumped by every start() and stop(): a loop whose number is old ends at its next step.
    quint64 m_run = 0;
    std::optional<QString> m_accessToken;
    QDateTime m_accessExpiry;
    std::coroutine_handle<> m_sleeping;
    bool m_woken = false;
};
