#pragma once

#include "Base/Failure.h"

#include <QCoroTask>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>

class QTcpSocket;

// The listener or the wait for Google's redirect failed. A redirect that carries no code, or
// the wrong state, is badRedirect: detail() then holds "state mismatch", "no code" or Google's
// own error.
class LoopbackFailure : public Failure {
public:
    enum class Kind { listen, timedOut, cancelled, badRedirect };
    explicit LoopbackFailure(Kind kind, QString detail = {})
        : m_kind(kind)
        , m_detail(std::move(detail))
    {
    }
    Kind kind() const { return m_kind; }
    QString detail() const { return m_detail; }
    QString description() const override;

private:
    Kind m_kind;
    QString m_detail;
};

// The one-shot listener on 127.0.0.1 that receives the browser's redirect after the Google
// sign-in. The first redirect carrying "code" or "error" is the result; any later one changes
// nothing. A redirect with a wrong or missing state, or an error, is answered at once with a
// page saying what failed; a code's page waits for respond(), after the exchange.
class Loopback final : public QObject {
    Q_OBJECT
public:
    using Parameters = QMap<QString, QString>;

    // Bytes read of one request at most.
    static constexpr qsizetype maxRequestBytes = 16'384;

    // Listens on 127.0.0.1 on a port the system picks, for the redirect of this state value.
    // Throws LoopbackFailure.
    static std::unique_ptr<Loopback> start(const QString& state);
    ~Loopback() override;

    quint16 port() const;
    // The redirect's parameters (with a code and the right state) once one has come, even
    // before the wait began. Throws LoopbackFailure.
    QCoro::Task<Parameters> waitForRedirect(std::chrono::milliseconds timeout);
    // Whether the first result has arrived.
    bool hasResult() const { return m_pending.has_value(); }
    // Answers the browser of the accepted code: the confirmation page, or what failed.
    void respond(bool ok, const QString& reason = {});
    // Ends the wait as cancelled and closes the listener.
    void cancel();

    // The page the browser shows.
    static QByteArray confirmationPage();
    static QByteArray failurePage(const QString& reason);

private:
    struct Result {
        Parameters parameters;
        std::exception_ptr error;
    };
    struct Awaiter;

    explicit Loopback(QString state);
    void onNewConnection();
    void handle(QTcpSocket* socket, const QByteArray& bytes);
    void finish(Result result);
    static void reply(QTcpSocket* socket, const QByteArray& status, const QByteArray& body);

    QString m_state;
    QTcpServer m_server;
    QTimer m_timeout;
    std::optional<Result> m_pending;
    std::coroutine_handle<> m_waiting;
    QPointer<QTcpSocket> m_held; // the browser waiting for the exchange's outcome
};
