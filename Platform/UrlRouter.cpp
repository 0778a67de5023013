#include "Platform/UrlRouter.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QTimer>

#include <memory>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcUrlRouter, "fr.vun.tavio.urls")

namespace {

// A connection that says nothing is closed after this long, so none holds the instance's
// attention for ever.
constexpr int connectionTimeoutMs = 5000;

// A folder that only this user can enter: the socket in it is out of other users' reach
// whatever its own mode. Not followed through a symbolic link.
bool isPrivateFolder(const QString& path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// Whether a live process listens on the socket.
bool answers(const QString& path)
{
    QLocalSocket probe;
    probe.connectToServer(path);
    const bool live = probe.waitForConnected(1000);
    probe.abort();
    return live;
}

} // namespace

struct UrlRouter::Connection {
    QByteArray buffer;
    bool skipping = false; // inside a line already too long: dropped up to its end
    int lines = 0;
    bool overCount = false;
};

QString UrlRouter::socketPath()
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !isPrivateFolder(folder)) {
        if (!folder.isEmpty())
            qCWarning(lcUrlRouter, "Tavio: XDG_RUNTIME_DIR is not a private folder of this user");
        folder = QDir::tempPath() + u"/tavio-"_s + QString::number(::geteuid());
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
        if (!isPrivateFolder(folder)) {
            qCWarning(
                lcUrlRouter, "Tavio: %s is not a private folder of this user", qPrintable(folder));
            return {};
        }
    }
    return folder + u"/fr.vun.tavio.socket"_s;
}

UrlRouter::UrlRouter(QObject* parent)
    : UrlRouter(socketPath(), parent)
{
}

UrlRouter::UrlRouter(const QString& path, QObject* parent)
    : QObject(parent)
    , m_path(path)
{
}

UrlRouter::~UrlRouter() = default;

bool UrlRouter::isListening() const
{
    return m_server && m_server->isListening();
}

bool UrlRouter::listen()
{
    if (isListening())
        return true;
    if (m_path.isEmpty()) {
        qCWarning(lcUrlRouter,
            "Tavio: no private folder for the links socket, links of later "
            "starts will not reach this one");
        return true;
    }
    // Two starts at the same moment take turns: neither removes the socket the other just made.
    QLockFile lock(m_path + u".lock"_s);
    lock.setStaleLockTime(0);
    if (!lock.tryLock(2000))
        qCWarning(lcUrlRouter, "Tavio: the links socket's lock could not be taken");
    if (answers(m_path))
        return false;
    // What is left there belongs to a killed instance.
    QLocalServer::removeServer(m_path);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_path)) {
        qCWarning(
            lcUrlRouter, "Tavio: cannot listen for links: %s", qPrintable(server->errorString()));
        delete server;
        return true;
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &UrlRouter::onNewConnection);
    return true;
}

void UrlRouter::onNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!isPeerOf(socket->socketDescriptor(), ::geteuid())) {
            qCWarning(lcUrlRouter, "Tavio: refused a links connection from another user");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto connection = std::make_shared<Connection>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, connection] {
            connection->buffer += socket->readAll();
            for (;;) {
                const qsizetype end = connection->buffer.indexOf('\n');
                if (end < 0) {
                    if (connection->buffer.size() > maxLinkBytes) {
                        connection->skipping = true;
                        connection->buffer.clear();
                    }
                    return;
                }
                const QByteArray line = connection->buffer.left(end);
                connection->buffer.remove(0, end + 1);
                if (connection->skipping) {
                    connection->skipping = false;
                    ++connection->lines;
                    qCWarning(lcUrlRouter, "Tavio: dropped a handed-over link: too long");
                    continue;
                }
                if (line.isEmpty()) {
                    socket->write("ok\n");
                    socket->flush();
                    socket->disconnectFromServer();
                    return;
                }
                take(*connection, line);
            }
        });
        auto* timeout = new QTimer(socket);
        timeout->setSingleShot(true);
        connect(timeout, &QTimer::timeout, socket, [socket] {
            qCWarning(lcUrlRouter, "Tavio: closed a links connection that sent no end");
            socket->abort();
        });
        timeout->start(connectionTimeoutMs);
    }
}

void UrlRouter::take(Connection& connection, const QByteArray& line)
{
    if (++connection.lines > maxLinksPerConnection) {
        if (!connection.overCount)
            qCWarning(lcUrlRouter, "Tavio: dropped handed-over links: more than %d",
                maxLinksPerConnection);
        connection.overCount = true;
        return;
    }
    if (const std::optional<QUrl> url = link(QString::fromUtf8(line)))
        Q_EMIT linkReceived(*url);
}

std::optional<QUrl> UrlRouter::link(const QString& text)
{
    if (text.toUtf8().size() > maxLinkBytes) {
        qCWarning(lcUrlRouter, "Tavio: dropped a link: too long");
        return std::nullopt;
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"tavio"_s) {
        qCWarning(lcUrlRouter, "Tavio: dropped a link: not a tavio link");
        return std::nullopt;
    }
    return url;
}

bool UrlRouter::handOver(const QStringList& links, int timeoutMs)
{
    const QString path = socketPath();
    return !path.isEmpty() && handOver(path, links, timeoutMs);
}

bool UrlRouter::handOver(const QString& path, const QStringList& links, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    // Links may carry a pairing code: they go to this user's instance only.
    if (!isPeerOf(socket.socketDescriptor(), ::geteuid())) {
        qCWarning(lcUrlRouter, "Tavio: the links socket belongs to another user");
        return false;
    }
    QByteArray message;
    for (const QString& link : links) {
        // A line break would split one argument into several links.
        if (link.isEmpty() || link.contains(u'\n') || link.contains(u'\r')) {
            qCWarning(lcUrlRouter, "Tavio: not handing over an argument that is no link");
            continue;
        }
        message += link.toUtf8() + '\n';
    }
    message += '\n';
    socket.write(message);
    QByteArray reply;
    while (!reply.contains('\n')) {
        if (socket.bytesAvailable() == 0
            && !socket.waitForReadyRead(int(qMax<qint64>(deadline.remainingTime(), 0))))
            break;
        reply += socket.readAll();
        if (deadline.hasExpired() && !reply.contains('\n'))
            break;
    }
    return reply == "ok\n";
}

bool UrlRouter::isPeerOf(qintptr descriptor, uid_t user)
{
    struct ucred peer = {};
    socklen_t size = sizeof peer;
    if (descriptor < 0 || ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0
        || size != sizeof peer)
        return false;
    return peer.uid == user;
}
