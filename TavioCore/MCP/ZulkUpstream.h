#pragma once

#include "MCP/MCPHttp.h"
#include "MCP/MCPUpstream.h"

#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// The local agent runner's REST API as seven tools: projects, one project, runs, costs,
// pending approvals, adding a task and answering an approval. Holds no state: the key is read
// afresh for every listing and call.
class ZulkUpstream final : public MCPUpstream {
public:
    using Key = std::function<std::optional<QString>()>;
    using Send = std::function<void(const MCPHttpRequest&, MCPHttp::Done)>;

    static constexpr int timeoutMs = 15'000;

    // The roles "creer_tache" accepts, "dev" first (the default).
    static const QStringList& roles();
    // The runner's key file, trimmed; nothing when it cannot be read or is empty.
    static std::optional<QString> readKey(const QString& path);
    // readKey of the runner's own key file (ZulkApproval::keyPath).
    static std::optional<QString> readKey();
    static QString defaultKeyPath();
    // The development server's key: the value of its environment variable as read at start,
    // else the runner's own key file, read afresh (no key built in: with neither, not connected).
    static Key developmentKey(
        const std::optional<QString>& variable, const QString& keyFile = defaultKeyPath());
    // MCPHttp::send.
    static Send urlSession();

    explicit ZulkUpstream(
        QUrl base, Key key = [] { return readKey(); }, Send send = urlSession());

    QString id() const override;
    const QUrl& base() const { return m_base; }
    void tools(ToolsDone done) const override;
    bool fixedTools() const override { return true; }
    void call(const QString& name, const QJsonObject& arguments, CallDone done) const override;

private:
    // A GET of base + "api/v1/" + path, resolved as a relative reference.
    MCPHttpRequest request(const QString& path, const QString& key) const;
    // Sends and reads a JSON object from a 2xx reply; failures go to done.
    void json(const MCPHttpRequest& request, CallDone done,
        std::function<QJsonObject(const QJsonObject&)> then) const;

    QUrl m_base;
    Key m_key;
    Send m_send;
};
