#pragma once

#include <QByteArray>
#include <QMap>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <optional>

// The end-of-day summary's model.
class DayEndModel : public QObject {
    Q_OBJECT

public:
    static constexpr int runnerTimeoutMs = 10000;

    explicit DayEndModel(QObject* parent = nullptr);
    ~DayEndModel() override;

    // One GET of the agent runner's local API: "api/v1/" and the path under its root, the
    // query's entries sorted by name, the runner's key (read from its file at each call) as
    // bearer. The body of a 200 reply, possibly empty; nothing without a key, for any other
    // status, a redirect, a failed connection or a time-out. Several may run at once.
    QCoro::Task<std::optional<QByteArray>> ruddo(QString path, QMap<QString, QString> query);

    // Tests point the requests at their own runner and shorten the time-out.
    void setRunnerBase(const QUrl& base) { m_runnerBase = base; }
    void setRunnerTimeoutMs(int ms) { m_runnerTimeoutMs = ms; }

private:
    QNetworkAccessManager m_network;
    QUrl m_runnerBase;
    int m_runnerTimeoutMs = runnerTimeoutMs;
};
