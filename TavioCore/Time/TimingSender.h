#pragma once

#include "Base/Json.h"
#include "Time/SessionStore.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;

// Sends the time logs of stored sessions to the agent runner and marks the accepted ones in the
// session file. A log the runner accepted is remembered for the life of the process, so a failed
// save of the file never gets it posted twice; marking is tried again at the next send.
class TimingSender : public QObject {
    Q_OBJECT

public:
    // The runner's key, read afresh for every request; nothing or empty when not configured.
    using KeyProvider = std::function<std::optional<QString>()>;

    // `api` is the runner's API base (defaultApi(), RunnerClient::apiURL, on a user's machine).
    TimingSender(SessionStore store, QUrl api, KeyProvider key, QNetworkAccessManager* network,
        QObject* parent = nullptr);

    static QUrl defaultApi();

    // Posts one record to "timings"; done(true) only when the runner answers 201.
    void post(const Json& record, std::function<void(bool)> done);
    // Posts the logs of the sessions not yet sent, one after the other, then marks them. Does
    // nothing while a send is under way.
    void sendPending();
    bool isSending() const { return m_sending; }

Q_SIGNALS:
    // A send is over; `accepted` logs were taken by the runner during it. When nothing needs
    // the network (no key, unreadable file, nothing to post) it comes before sendPending returns.
    void finished(int accepted);
    // Sessions were marked as sent in the file: today's list must be made again.
    void marked();
    // The file could not be updated after accepted logs; emitted once until a save succeeds.
    void saveFailed(const QString& message);

private:
    void postNext(QList<Session> queue, int accepted);
    void markAccepted(int accepted);

    SessionStore m_store;
    QUrl m_api;
    KeyProvider m_key;
    QNetworkAccessManager* m_network;
    bool m_sending = false;
    bool m_saveFailureReported = false;
    QSet<qint64> m_accepted; // starts (ms since 1970) of the logs the runner took
    QSet<qint64> m_unmarked; // of those, the ones not yet marked in the file
};
