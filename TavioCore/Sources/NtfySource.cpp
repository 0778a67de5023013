#include "Sources/NtfySource.h"

#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Base/SecretStore.h"
#include "Net/HttpExchange.h"
#include "Sources/Sleeper.h"

#include <QLoggingCategory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcNtfy, "fr.vun.tavio.ntfy")

namespace {
// ntfy objects are a few kilobytes; a longer line is no message and is skipped whole, so a
// faulty server cannot make the buffer grow without end.
constexpr qsizetype maxLineBytes = 1 << 20;
} // namespace

struct NtfySource::Connection {
    quint64 loop = 0;
    QPointer<QNetworkReply> reply;
    QString cursorKey;
    bool hadCursorTime = false;
    bool sawOpen = false;
    bool skippingLongLine = false;
    QByteArray buffer; // the unfinished line
};

NtfySource::NtfySource(NtfyConfig config, SecretStore& secrets, Defaults& defaults, Clock& clock,
    Sleeper& sleeper, MonitorFactory monitor, QObject* parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_secrets(secrets)
    , m_defaults(defaults)
    , m_clock(clock)
    , m_sleeper(sleeper)
    , m_monitorFactory(std::move(monitor))
{
}

NtfySource::~NtfySource()
{
    stop();
}

QString NtfySource::name() const
{
    return u"ntfy"_s;
}

void NtfySource::start(EmitFn emitFn)
{
    m_emit = std::move(emitFn);
    ++m_run;
    m_running = true;
    connect();
    m_monitor = m_monitorFactory ? m_monitorFactory() : nullptr;
    if (m_monitor) {
        QObject::connect(m_monitor.get(), &Reachability::updated, this, &NtfySource::onPathUpdate);
        // The first update is the state at start, as a path monitor gives it.
        onPathUpdate(m_monitor->isOnline());
    }
}

void NtfySource::stop()
{
    m_monitor.reset();
    ++m_loop;
    dropConnection();
    m_emit = nullptr;
    ++m_run;
    m_running = false;
}

void NtfySource::onPathUpdate(bool up)
{
    if (!m_monitor)
        return;
    if (up && !m_online)
        connect();
    m_online = up;
}

void NtfySource::connect()
{
    const quint64 loop = ++m_loop;
    dropConnection();
    m_delaySeconds = 1;
    QTimer::singleShot(0, this, [this, loop] { runAttempt(loop); });
}

void NtfySource::runAttempt(quint64 loop)
{
    if (loop != m_loop)
        return;
    m_attemptStartMs = m_clock.elapsedMs();
    stream(loop);
}

void NtfySource::finishAttempt(quint64 loop, Outcome outcome)
{
    if (loop != m_loop)
        return;
    if (outcome == Outcome::opened && m_clock.elapsedMs() - m_attemptStartMs > healthyMs)
        m_delaySeconds = 1;
    m_sleeper.sleep(m_delaySeconds * 1000, this, [this, loop] {
        if (loop != m_loop)
            return;
        m_delaySeconds = std::min(m_delaySeconds * 2, maxDelaySeconds);
        runAttempt(loop);
    });
}

NtfyCursor NtfySource::loadCursor(const QString& key) const
{
    return NtfyCursor::from(m_defaults.dictionary(key).value_or(QVariantMap()));
}

void NtfySource::saveCursor(const QString& key, const std::optional<QString>& id, qint64 time)
{
    m_defaults.set(key, NtfyCursor { id, time }.dictionary());
}

std::optional<QString> NtfySource::keychain(
    SecretStore& secrets, const QString& service, const QString& account)
{
    const std::optional<QByteArray> data = secrets.read(service, account);
    if (!data)
        return std::nullopt;
    const QString token = QString::fromUtf8(*data).trimmed();
    if (token.isEmpty())
        return std::nullopt;
    return token;
}

void NtfySource::stream(quint64 loop)
{
    const QString key = Ntfy::cursorKey(m_config.server, m_defaults);
    const NtfyCursor cursor = loadCursor(key);
    const auto since = Ntfy::since(cursor.id, cursor.time, m_clock.now());
    const auto url = Ntfy::streamURL(m_config.server, m_config.topics, since);
    if (!url) {
        finishAttempt(loop, Outcome::closed);
        return;
    }

    std::optional<QString> token;
    try {
        token = keychain(m_secrets, u"tavio"_s, u"ntfy"_s);
    } catch (const SecretStoreFailure& failure) {
        // A locked keyring still holds the token: wait for it rather than connect without it.
        qCInfo(lcNtfy).noquote() << "Tavio: ntfy token unreadable:" << failure.description();
        finishAttempt(loop, Outcome::closed);
        return;
    }

    QNetworkRequest request(*url);
    request.setTransferTimeout(transferTimeoutMs);
    // The token goes to the configured server only, never to another origin through a redirect.
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    if (token)
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());

    m_connection = std::make_unique<Connection>();
    m_connection->loop = loop;
    m_connection->cursorKey = key;
    m_connection->hadCursorTime = cursor.time.has_value();
    QNetworkReply* reply = Http::send(m_network, request);
    m_connection->reply = reply;
    QObject::connect(reply, &QNetworkReply::readyRead, this, &NtfySource::onReadyRead);
    QObject::connect(reply, &QNetworkReply::finished, this, &NtfySource::onFinished);
}

void NtfySource::onReadyRead()
{
    if (!m_connection || m_connection->reply != sender())
        return;
    const QVariant status
        = m_connection->reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.toInt() != 200) {
        qCInfo(lcNtfy) << "Tavio: ntfy answered" << status.toInt();
        endConnection(Outcome::closed);
        return;
    }
    readLines(false);
}

void NtfySource::onFinished()
{
    if (!m_connection || m_connection->reply != sender())
        return;
    QNetworkReply* reply = m_connection->reply;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        qCInfo(lcNtfy) << "Tavio: ntfy stream failed:" << reply->errorString();
        endConnection(Outcome::failed);
        return;
    }
    if (status.toInt() != 200) {
        qCInfo(lcNtfy) << "Tavio: ntfy answered" << status.toInt();
        endConnection(Outcome::closed);
        return;
    }
    const bool clean = reply->error() == QNetworkReply::NoError;
    readLines(clean);
    if (!m_connection)
        return; // stopped while reading
    if (!clean) {
        qCInfo(lcNtfy) << "Tavio: ntfy stream cut:" << reply->errorString();
        endConnection(Outcome::failed);
        return;
    }
    endConnection(m_connection->sawOpen ? Outcome::opened : Outcome::closed);
}

void NtfySource::readLines(bool atEnd)
{
    // Handling a line may stop the source, which drops the connection.
    while (m_connection && m_connection->reply && m_connection->reply->bytesAvailable() > 0) {
        const QByteArray chunk = m_connection->reply->read(64 * 1024);
        qsizetype from = 0;
        while (m_connection) {
            const qsizetype newline = chunk.indexOf('\n', from);
            const qsizetype end = newline < 0 ? chunk.size() : newline;
            Connection& c = *m_connection;
            if (!c.skippingLongLine) {
                c.buffer.append(chunk.constData() + from, end - from);
                if (c.buffer.size() > maxLineBytes) {
                    c.buffer.clear();
                    c.skippingLongLine = true;
                }
            }
            if (newline < 0)
                break;
            from = newline + 1;
            const bool skipped = c.skippingLongLine;
            c.skippingLongLine = false;
            QByteArray line = std::exchange(c.buffer, {});
            if (!skipped)
                handleLine(line);
        }
    }
    if (atEnd && m_connection && !m_connection->skippingLongLine && !m_connection->buffer.isEmpty())
        handleLine(std::exchange(m_connection->buffer, {}));
}

void NtfySource::handleLine(const QByteArray& rawLine)
{
    QByteArray line = rawLine;
    if (line.endsWith('\r'))
        line.chop(1);
    const auto event = Ntfy::parse(line);
    if (!event)
        return;
    Connection& c = *m_connection;
    switch (event->kind) {
    case NtfyEvent::Kind::open:
        c.sawOpen = true;
        if (!c.hadCursorTime) {
            saveCursor(c.cursorKey, std::nullopt, event->time);
            c.hadCursorTime = true;
        }
        break;
    case NtfyEvent::Kind::message: {
        const NtfyMessage& message = *event->message;
        // The cursor moves only once the notification has reached the callback, so one that
        // stop() drops is fetched again.
        QMetaObject::invokeMethod(
            this,
            [this, run = m_run, key = c.cursorKey, notification = Ntfy::notification(message),
                id = message.id, time = message.time] {
                if (run != m_run || !m_emit)
                    return;
                const QPointer<NtfySource> self(this);
                const EmitFn emitFn = m_emit;
                emitFn(notification);
                if (self)
                    saveCursor(key, id, time);
            },
            Qt::QueuedConnection);
        break;
    }
    case NtfyEvent::Kind::other:
    case NtfyEvent::Kind::keepalive:
        break;
    }
}

void NtfySource::endConnection(Outcome outcome)
{
    const quint64 loop = m_connection ? m_connection->loop : 0;
    dropConnection();
    finishAttempt(loop, outcome);
}

void NtfySource::dropConnection()
{
    const std::unique_ptr<Connection> connection = std::move(m_connection);
    if (!connection || !connection->reply)
        return;
    QNetworkReply* reply = connection->reply;
    reply->disconnect(this);
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();
}
