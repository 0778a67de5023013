/*
 * Runs a real Connector on a temporary home, an in-memory keyring and doubles that record what
 * reaches them, and talks to it over HTTP. A test puts settings, rules or secrets in place, calls
 * make() when the connector must start afresh on them, attaches the doubles, then takes a port
 * from listen(). The ConnectorWire helpers post JSON-RPC to that port and unpack the reply. The
 * connector, the hub client and the test hub share one keyring.
 */
#pragma once

#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Hub/HubClient.h"
#include "MCP/MCPTokens.h"
#include "Runner/RunnerClient.h"
#include "Tavio/Connector/ActionPerformer.h"
#include "Tavio/Connector/Connector.h"
#include "Tavio/Connector/ConnectorAssistant.h"

#include "../MCP/MCPWire.h"
#include "support/FakePasteboard.h"
#include "support/FakeWorkspace.h"
#include "support/MemorySecretStore.h"
#include "support/TempEnv.h"
#include "support/TestHub.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>

#include <memory>

// The person in the notch: answers every ask at once with `answer`, and keeps what it saw.
class FakeAssistant final : public ConnectorAssistant {
public:
    // Refusal is the default: unless a test sets this to true, an ask never lets a call through.
    bool answer = false;
    QList<MCPAsk> asks;
    QList<QPair<QString, QString>> flashes;

    MCPHub::Cancel confirmMCP(const MCPAsk& ask, MCPHub::ConfirmDone done) override
    {
        // Recorded before `done` runs, so whatever `done` sets off already finds the ask in the
        // list.
        asks.append(ask);
        done(answer);
        // The ask is settled by now, so there is nothing left to cancel.
        return [] {};
    }
    void flash(const QString& title, const QString& body) override
    {
        flashes.append({ title, body });
    }
};

// The launcher's executor: answers "fait : <action>".
class FakeLauncher final : public ActionPerformer {
public:
    QStringList performed;

    void perform(const QString& action, const QMap<QString, QString>&,
        TavioActionsUpstream::PerformDone done) override
    {
        // The parameters are dropped: a test can check which action ran, not with what values.
        performed.append(action);
        done(QStringLiteral("fait : ") + action);
    }
};

// The session's keyring in memory, counting the writes that reach it.
class CountingSecretStore final : public SecretStore {
public:
    // Tests plant and lock secrets here directly; that bypasses write() and leaves the count
    // alone.
    MemorySecretStore store;
    int writes = 0;

    std::optional<QByteArray> read(const QString& service, const QString& account) override
    {
        return store.read(service, account);
    }
    void write(const QString& service, const QString& account, const QByteArray& secret,
        const QString& label, const QMap<QString, QString>& attributes = {}) override
    {
        // Counted before the store is tried, so an attempt the store refuses counts too.
        ++writes;
        store.write(service, account, secret, label, attributes);
    }
    void remove(const QString& service, const QString& account) override
    {
        store.remove(service, account);
    }
    QList<Entry> entries(const QString& service) override { return store.entries(service); }
};

// A connector on a throw-away home, with doubles for the desktop, the notch and the launcher.
struct ConnectorRig {
    // Order matters: defaults needs the path from env, hubClient needs hubAt, and connector,
    // declared last, is destroyed before the objects it was given.
    TempEnv env;
    Defaults defaults { env.config() + QStringLiteral("/Tavio/defaults.json") };
    CountingSecretStore secrets;
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    SystemClock clock;
    TestHub hubAt { secrets };
    HubClient hubClient { secrets, clock, hubAt.locator() };
    RunnerClient runner;
    FakeAssistant assistant;
    FakeLauncher launcher;
    std::unique_ptr<Connector> connector;

    ConnectorRig() { make(); }
    // A new connector, as at the next launch.
    void make()
    {
        // Without this reset the new connector would be built while the old one is still alive on
        // the same files. What attach() gave the old one must be given again.
        connector.reset();
        connector = std::make_unique<Connector>(
            secrets, pasteboard, workspace, defaults, hubClient, runner, clock);
    }
    QString rulesPath() const { return env.support() + QStringLiteral("/Tavio/mcp-rules.json"); }
    QString logPath() const { return env.support() + QStringLiteral("/Tavio/mcp-log.jsonl"); }
    // Reads the keyring itself, not the connector: "alpha" is looked up as "mcp.alpha". An absent
    // secret gives an empty string.
    QString secret(const QString& client)
    {
        return QString::fromUtf8(
            secrets.store.read(QStringLiteral("tavio"), QStringLiteral("mcp.") + client)
                .value_or(QByteArray()));
    }

    // A port nobody listens on, put in "mcp.port"; the connector started and ready on it.
    quint16 listen()
    {
        // Port 0 lets the system choose a free port; the probe then closes so that the connector
        // can bind that number.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return 0;
        const quint16 port = probe.serverPort();
        probe.close();
        defaults.set(QStringLiteral("mcp.port"), int(port));
        connector->start();
        // The event loop keeps running during the wait, so the listener can come up. A return of 0
        // means it did not within 5 seconds, which is why callers check the port.
        if (!QTest::qWaitFor(
                [&] { return connector->status().startsWith(QStringLiteral("En marche : ")); },
                5000))
            return 0;
        return port;
    }
};

namespace ConnectorWire {

// The id is fixed at 1, as call() reads the result without matching ids.
inline QByteArray request(const QString& method, const QJsonObject& params = {})
{
    return QJsonDocument(QJsonObject { { QStringLiteral("jsonrpc"), QStringLiteral("2.0") },
                             { QStringLiteral("id"), 1 }, { QStringLiteral("method"), method },
                             { QStringLiteral("params"), params } })
        .toJson(QJsonDocument::Compact);
}

inline QByteArray ping(quint16 port, const QString& token)
{
    return MCPWire::exchange(port, MCPWire::post(request(QStringLiteral("ping")), token.toUtf8()));
}

inline QByteArray status(const QByteArray& response)
{
    return response.left(response.indexOf("\r\n"));
}

// The tool result of one call; an empty object when the reply holds none.
inline QJsonObject call(quint16 port, const QString& token, const QString& tool)
{
    const QByteArray response = MCPWire::exchange(port,
        MCPWire::post(request(QStringLiteral("tools/call"), { { QStringLiteral("name"), tool } }),
            token.toUtf8()));
    return QJsonDocument::fromJson(MCPWire::bodyOf(response)).object().value(u"result").toObject();
}

// Missing parts fall through as empty JSON values, so a result without content gives an empty
// string.
inline QString text(const QJsonObject& result)
{
    return result.value(u"content").toArray().first().toObject().value(u"text").toString();
}

} // namespace ConnectorWire
