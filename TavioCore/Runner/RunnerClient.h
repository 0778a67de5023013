#pragma once

#include "Base/Json.h"
#include "Net/HttpExchange.h"
#include "Runner/ProjectCost.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <optional>

// The agent runner's local REST API ("Zulk" to some areas, "Ruddo" to others): the one client
// the application makes and hands down. Every call goes through its one network manager with
// the runner's bearer key. No redirect is followed, whatever its target: the key never leaves
// the runner's origin, and a redirect's status is the runner's answer. No cookie goes out or
// is kept. It lives on the thread that makes it, and its callers call it there.
class RunnerClient final : public QObject {
    Q_OBJECT

public:
    // Whether a request says it comes from Tavio ("X-App-Source: tavio"); the time logs do not.
    enum class Source { named, unnamed };

    // One request, addressed with url() or resolved().
    struct Call {
        QByteArray method = QByteArrayLiteral("GET");
        QUrl url;
        QByteArray body; // sent as JSON when there is one
        Source source = Source::named;
        std::optional<int> timeoutMs; // none: the client's
    };

    static constexpr int defaultTimeoutMs = 10'000;
    // http://127.0.0.1:18080, no path.
    static QUrl defaultBaseURL();
    // ~/.config/zulk/api_key, under the home folder of the moment.
    static QString defaultKeyPath();
    // The key file as UTF-8, white space and line breaks trimmed; nothing when the file cannot
    // be read, holds nothing else, or holds a control character (which would end the header).
    static std::optional<QString> readKey(const QString& path);
    // 1 to 64 ASCII letters, digits, "-" or "_": the rule for the runner's run and approval ids.
    static bool isValidID(const QString& id);

    // Tests hand in a fake runner on 127.0.0.1, a key file of their own and shorter time-outs.
    explicit RunnerClient(QUrl base = defaultBaseURL(), QString keyPath = defaultKeyPath(),
        int timeoutMs = defaultTimeoutMs, QObject* parent = nullptr);

    const QUrl& baseURL() const { return m_base; }
    const QString& keyPath() const { return m_keyPath; }
    // Whether the key file is there: the runner is set up on this computer.
    bool hasKeyFile() const;
    // readKey of the key file, read now.
    std::optional<QString> key() const;

    // "api/v1/" and the path appended to the base's own path: ".../api/v1/timings".
    QUrl url(const QString& path) const;
    // "api/v1/" and the path resolved against the base as a relative reference: the base's last
    // path segment goes, and a query written in the path stays a query.
    QUrl resolved(const QString& path) const;

    // Sends the call with that key as bearer, and gives the runner's answer whatever its
    // status; throws TransportFailure when the runner gave none.
    QCoro::Task<HttpAnswer> send(Call call, QString key);

    // The calls below read the key file at each call, and send nothing without a key.

    // GET projects: (id, name) in the natural order of the names; empty on any failure.
    QCoro::Task<QList<QPair<QString, QString>>> projects();
    // POST timings with one time-log record; true only when the runner stored it (201).
    QCoro::Task<bool> postTiming(Json record);
    // GET of a resource to read, the query's entries sorted by name: the body of a whole 200
    // reply, possibly empty; nothing without a key, for any other status, a redirect, no answer
    // or a time-out. Several may run at once.
    QCoro::Task<std::optional<QByteArray>> read(QString path, QMap<QString, QString> query = {});
    // POST approvals/<id>/approve (or reject)?by=<by>, no body: the status of the runner's
    // answer; nothing when there is no key or the id is not a runner id, and then nothing is
    // sent. Throws TransportFailure when the runner gave no answer.
    QCoro::Task<std::optional<int>> answerApproval(QString id, bool approve, QString by);
    // That approval's request, for a caller with a key of its own; nothing for an invalid id.
    std::optional<Call> approvalCall(const QString& id, bool approve, const QString& by) const;

    // This month's time and cost by project, as last loaded.
    const QList<ProjectCost>& costs() const { return m_costs; }
    // Why the last load of the costs failed, in French; nothing after a successful load.
    const std::optional<QString>& costsError() const { return m_costsError; }
    // Refreshes the costs, or sets costsError and keeps the previous costs.
    QCoro::Task<> loadCosts();

Q_SIGNALS:
    void costsChanged();
    void costsErrorChanged();

private:
    // The key file's key, or nothing; the calls without a key send nothing.
    QCoro::Task<std::optional<HttpAnswer>> sendWithKey(Call call);
    void setCosts(const QList<ProjectCost>& costs);
    void setCostsError(const std::optional<QString>& error);

    QUrl m_base;
    QString m_keyPath;
    int m_timeoutMs;
    QNetworkAccessManager m_network;
    QList<ProjectCost> m_costs;
    std::optional<QString> m_costsError;
};
