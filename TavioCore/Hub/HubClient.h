#pragma once

#include "Base/Json.h"
#include "Family/HubTools.h"
#include "Family/OrbelineHome.h"
#include "Family/WaitingAnswers.h"
#include "Hub/HubFailure.h"
#include "Net/TransportFailure.h"
#include "Time/CreatedProject.h"
#include "Time/WorkBlock.h"
#include "Tools/TavioSetup.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <QCoroTask>

#include <functional>
#include <optional>

class Clock;
class SecretStore;

// The only road to the work hub's HTTP API. It lives on the main thread; every operation is a
// coroutine that throws HubFailure for the hub's answers and TransportFailure when no
// answer came. The hub's address and token are looked up again for every request.
class HubClient : public QObject {
    Q_OBJECT

public:
    // Where the hub answers; nothing when there is none. An address must be https, or http to
    // 127.0.0.1 or ::1, else the client is not connected.
    using Locator = std::function<std::optional<QUrl>()>;
    // The hub this computer was paired with: the address of the sources file, when its host is
    // one of the trusted hubs.
    static std::optional<QUrl> pairedHub();

    // The transfer time-out of a request.
    static constexpr int defaultTimeoutMs = 20000;
    // How long a read is answered from the cache.
    static constexpr qint64 readCacheMs = 120000;

    // Reads the token from the secret store, finds the hub with the locator and times the read
    // cache with the clock; tests shorten the time-out to see a silent server end in it.
    explicit HubClient(SecretStore& secrets, Clock& clock, Locator locator = &HubClient::pairedHub,
        int timeoutMs = defaultTimeoutMs, QObject* parent = nullptr);
    ~HubClient() override;

    // A hub address is configured and trusted, and a token is there (it is not tried). A token
    // the keyring keeps locked is there: a locked keyring never reads as signed out. A keyring
    // that does not answer cannot tell, and reads as not connected.
    bool isConnected() const;

    // The one request builder of every hub call. The path is relative to the hub's base
    // address; query items are sent sorted by name; a body is sent as Idempotency::body gives
    // it; writes other than the tool endpoint carry an idempotency key from the action. Returns
    // the bytes of any 2xx reply. Nothing is ever retried. A token the secret store cannot give
    // (locked, no answer) throws HubFailure::keyring, and nothing is sent.
    QCoro::Task<QByteArray> request(QString path, QString method, QMap<QString, QString> query,
        std::optional<Json> body, QString accept, std::optional<QUuid> action);
    // A GET of a resource under the API root (HubPaths::api), answered from the cache for 120 s
    // after a successful fetch of the same path and query; a failed fetch leaves it as it was.
    QCoro::Task<QByteArray> read(QString path, QMap<QString, QString> query);
    // The cache key: the path, "?", then "name=value" pairs sorted by name joined by "&",
    // nothing percent-encoded.
    static QString readKey(const QString& path, const QMap<QString, QString>& query);

    // The person's setup, never cached; nothing when the hub has none (404) or the reply is no
    // JSON object.
    QCoro::Task<std::optional<TavioSetup>> setup();

    // How long the home reply is reused, and the time targets parsed from it.
    static constexpr qint64 homeCacheMs = 120000;
    static constexpr qint64 targetsCacheMs = 21600000;

    // A hub mission time can be booked on.
    struct Mission {
        qint64 id = 0;
        QString title;

        bool operator==(const Mission& other) const = default;
    };

    // The hub's digest of the day, its dates read in Paris time.
    QCoro::Task<OrbelineHome> home();
    // The bookable steps and missions, parsed at most every six hours unless refreshed.
    QCoro::Task<QList<WorkTarget>> targets(bool refresh);
    // The missions of the targets, each id once, first title met.
    QCoro::Task<QList<Mission>> missions();
    // The conversations waiting for the user's reply; an unreadable reply is http(502).
    QCoro::Task<QList<WaitingMessage>> waitingMessages();
    // The open support tickets, most urgent first; an unreadable reply is http(502).
    QCoro::Task<QList<OrbelineTicket>> openTickets();
    // The tickets resolved or closed today, as "number · subject".
    QCoro::Task<QStringList> ticketsClosedToday();
    // The open tickets waiting too long or past due, as "number · subject".
    QCoro::Task<QStringList> lateTickets();
    // The bugs to handle, gravest first; an unreadable reply is http(502).
    QCoro::Task<QList<OpenBug>> openBugs();
    // The hub's figures object; an unreadable reply is http(502).
    QCoro::Task<QJsonObject> figures();
    // The raw list of documents modified in the last 180 days.
    QCoro::Task<QByteArray> documents();
    // A company's contact e-mail; nothing for every failure but an expired access (401), and
    // for an id that is not a number.
    QCoro::Task<std::optional<QString>> contactEmail(QString company);

    // What a time booking gave: the client ids saved and the reasons of those refused.
    struct SendResult {
        QSet<QString> saved;
        QHash<QString, QString> refused;
    };
    // Books the blocks that have a mission; the same blocks always carry the same key.
    QCoro::Task<SendResult> send(QList<WorkBlock> blocks);
    // Creates a project; a reply without one is http(500). Empties the time targets.
    QCoro::Task<CreatedProject> createProject(QString title, QString client);
    // Puts a note on a mission.
    QCoro::Task<> postNote(qint64 mission, QString title, QString content);

    // The card of the hub company that best matches the name, with its running projects;
    // nothing when several or none were found and none matches. A failed search or company
    // call is thrown (McpFailure for the tool's own); a failed missions call only leaves the
    // projects out.
    QCoro::Task<std::optional<QString>> companyCard(QString name);

    // The hub's tool endpoint as the agent connector calls it.
    struct McpEndpoint {
        QUrl url;
        QMap<QString, QString> headers;
    };
    // Nothing without a trusted hub or a readable token; sends nothing.
    std::optional<McpEndpoint> mcpEndpoint() const;

private:
    struct CachedRead {
        qint64 atMs;
        QByteArray data;
    };

    struct CachedTargets {
        qint64 atMs;
        QList<WorkTarget> targets;
    };

    QCoro::Task<QByteArray> homeData();
    // One call of a hub tool: the object it returned, or McpFailure.
    QCoro::Task<QJsonObject> tool(QString name, QJsonObject arguments);
    // A GET outside the read cache.
    QCoro::Task<QByteArray> direct(QString path);

    std::optional<QUrl> base() const;
    // Nothing when no token is stored; throws HubFailure::keyring when the store cannot say.
    std::optional<QString> token() const;
    QUrl address(const QUrl& base, const QString& path, const QMap<QString, QString>& query) const;

    SecretStore& m_secrets;
    Clock& m_clock;
    Locator m_locator;
    QNetworkAccessManager m_network;
    QHash<QString, CachedRead> m_reads;
    std::optional<CachedRead> m_home;
    std::optional<CachedTargets> m_targets;
    int m_timeoutMs;
};
