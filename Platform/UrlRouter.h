#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <sys/types.h>

#include <optional>

class QLocalServer;

// One instance of the application per user: the first start listens on a local socket, and a
// later start hands its "tavio:" links over that socket, then exits. Only this user's processes
// are heard, and only bounded "tavio:" links are passed on; anything else is dropped and logged
// without its content, since a link may carry a pairing code.
//
// The wire form: each link as one UTF-8 line, then an empty line; the instance answers "ok"
// once it has read them.
class UrlRouter : public QObject {
    Q_OBJECT
public:
    // The longest link passed on, in bytes of UTF-8, and the most links one start hands over.
    static constexpr qsizetype maxLinkBytes = 4096;
    static constexpr int maxLinksPerConnection = 64;

    // The socket of this user's instance: in $XDG_RUNTIME_DIR, else in a 0700 folder of this
    // user under the temporary folder. Empty when neither is a folder only this user can enter.
    static QString socketPath();

    explicit UrlRouter(QObject* parent = nullptr);
    // On a socket of the caller's choosing (the tests' own).
    UrlRouter(const QString& path, QObject* parent);
    ~UrlRouter() override;

    // True when this process is now the instance: it listens, replacing the socket of a killed
    // instance, or, when no socket can be made at all, it runs alone (logged). False when a live
    // instance answers on the socket: hand the links over to it instead.
    bool listen();
    // Whether this process holds the socket.
    bool isListening() const;

    // Sends the links to the live instance and waits for its answer; true when it acknowledged
    // them. Refuses a socket that another user holds. Blocks for at most about timeoutMs.
    static bool handOver(const QStringList& links, int timeoutMs = 2000);
    static bool handOver(const QString& path, const QStringList& links, int timeoutMs = 2000);

    // The link a text names when it is a bounded "tavio:" link; nothing (logged without the
    // text) otherwise. Links from the command line and from the socket both pass here.
    static std::optional<QUrl> link(const QString& text);

    // Whether the peer of a connected local socket runs as the given user (SO_PEERCRED). False
    // for a descriptor that is not a connected local socket.
    static bool isPeerOf(qintptr descriptor, uid_t user);

Q_SIGNALS:
    // A "tavio:" link another start handed over, in the order they arrived.
    void linkReceived(const QUrl& url);

private:
    struct Connection;
    void onNewConnection();
    void take(Connection& connection, const QByteArray& line);

    QString m_path;
    QLocalServer* m_server = nullptr;
};
