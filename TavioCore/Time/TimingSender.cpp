#include "Time/TimingSender.h"

#include "Base/Failure.h"
#include "Runner/RunnerClient.h"
#include "Time/TimeReport.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcTime, "fr.vun.tavio.time")

TimingSender::TimingSender(
    SessionStore store, QUrl api, KeyProvider key, QNetworkAccessManager* network, QObject* parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_api(std::move(api))
    , m_key(std::move(key))
    , m_network(network)
{
}

QUrl TimingSender::defaultApi()
{
    return RunnerClient::apiURL();
}

void TimingSender::post(const Json& record, std::function<void(bool)> done)
{
    const QString key = m_key ? m_key().value_or(QString()).trimmed() : QString();
    if (key.isEmpty()) {
        done(false);
        return;
    }
    QNetworkRequest request = RunnerClient::request(
        RunnerClient::appended(m_api, u"timings"_s), key, 10'000, RunnerClient::Source::unnamed);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply* reply = m_network->post(request, JsonWriter::write(record));
    connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        done(status.isValid() && status.toInt() == 201);
    });
}

void TimingSender::sendPending()
{
    if (m_sending)
        return;
    // Without a key nothing can be posted (and posting would only fail at once, session by
    // session).
    if (!m_key || m_key().value_or(QString()).trimmed().isEmpty()) {
        Q_EMIT finished(0);
        return;
    }
    m_sending = true;
    QList<Session> queue;
    try {
        for (const Session& session : m_store.loadAll())
            if (!session.sentToRuddo.value_or(false)
                && !m_accepted.contains(session.start.toMSecsSinceEpoch()))
                queue.append(session);
    } catch (const Failure& failure) {
        // An unreadable file is left for the user; nothing is sent until it reads again.
        qCInfo(lcTime) << "Tavio: time logs not sent:" << failure.description();
        m_sending = false;
        Q_EMIT finished(0);
        return;
    }
    postNext(std::move(queue), 0);
}

void TimingSender::postNext(QList<Session> queue, int accepted)
{
    while (!queue.isEmpty()) {
        const Session session = queue.takeFirst();
        const std::optional<Json> body = timingBody(session);
        if (!body)
            continue;
        const qint64 start = session.start.toMSecsSinceEpoch();
        post(*body, [this, queue = std::move(queue), accepted, start](bool ok) mutable {
            if (ok) {
                m_accepted.insert(start);
                m_unmarked.insert(start);
            }
            postNext(std::move(queue), accepted + (ok ? 1 : 0));
        });
        return;
    }
    markAccepted(accepted);
}

void TimingSender::markAccepted(int accepted)
{
    if (!m_unmarked.isEmpty()) {
        try {
            m_store.update([this](QList<Session>& sessions) {
                for (Session& session : sessions)
                    if (m_unmarked.contains(session.start.toMSecsSinceEpoch()))
                        session.sentToRuddo = true;
                return true;
            });
            m_unmarked.clear();
            m_saveFailureReported = false;
            Q_EMIT marked();
        } catch (const Failure& failure) {
            if (!m_saveFailureReported) {
                m_saveFailureReported = true;
                Q_EMIT saveFailed(
                    u"Temps envoyés à Ruddo, mais sessions.json n'a pas pu être mis à jour : "_s
                    + failure.description());
            }
        }
    }
    m_sending = false;
    Q_EMIT finished(accepted);
}
