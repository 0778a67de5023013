#pragma once

#include "MCP/MCPHttp.h"
#include "MCP/MCPUpstream.h"
#include "Runner/RunnerClient.h"

#include <QStringList>

#include <functional>
#include <optional>

// The local agent runner's REST API as seven tools: projects, one project, runs, costs,
// pending approvals, adding a task and answering an approval, each call through the runner's
// client (on the client's thread, whichever thread asks). Holds no state: the key is read afresh
// for every listing and call.
class ZulkUpstream final : public MCPUpstream {
public:
    using Key = std::function<std::optional<QString>()>;

    static constexpr int timeoutMs = 15'000;

    // The roles "creer_tache" accepts, "dev" first (the default).
    static const QStringList& roles();
    // The runner's key file, trimmed; nothing when it cannot be read or is empty.
    static std::optional<QString> readKey(const QString& path);
    // The development server's key: the value of its environment variable as read at start,
    // else the runner's key file, read afresh (no key built in: with neither, not connected).
    static Key developmentKey(const std::optional<QString>& variable, const QString& keyFile);

    // The runner must outlive the upstream. Without a key function, the runner's key file.
    explicit ZulkUpstream(RunnerClient& runner, Key key = {});

    QString id() const override;
    void tools(ToolsDone done) const override;
    bool fixedTools() const override { return true; }
    void call(const QString& name, const QJsonObject& arguments, CallDone done) const override;

private:
    // A GET of base + "api/v1/" + path, resolved as a relative reference.
    RunnerClient::Call request(const QString& path) const;
    // Sends on the runner's thread; the reply whatever its status, or the transport's failure.
    void send(RunnerClient::Call call, QString key, MCPHttp::Done done) const;
    // Sends and reads a JSON object from a 2xx reply; failures go to done.
    void json(RunnerClient::Call call, QString key, CallDone done,
        std::function<QJsonObject(const QJsonObject&)> then) const;

    RunnerClient& m_runner;
    Key m_key;
};
