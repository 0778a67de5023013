#pragma once

#include "Base/Clock.h"
#include "MCP/MCPAsk.h"
#include "MCP/MCPLog.h"
#include "MCP/MCPRules.h"
#include "MCP/MCPUpstream.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// One exposed tool, as the settings pane lists it.
struct MCPToolInfo {
    QString name; // "<upstream>_<tool>"
    QString upstream;
    bool readOnly = false;
    QString description;

    QString id() const { return name; }
    bool operator==(const MCPToolInfo&) const = default;
};

// Answers the connector's JSON-RPC traffic (initialize, ping, tools/list, tools/call) over the
// tools of several upstreams, deciding every call from the caller's rules. Confined to the
// thread it lives in: handle() and toolInfos() are called there, and every callback below runs
// there too. Several requests may be in flight at once; each call keeps its own copy of its
// tool, so a refresh during a long approval does not disturb it.
class MCPHub : public QObject {
    Q_OBJECT

public:
    using Upstreams = QList<std::shared_ptr<const MCPUpstream>>;
    using RulesSource = std::function<MCPRules()>;
    using ConfirmDone = std::function<void(bool allowed)>;
    using Cancel = std::function<void()>;
    // Starts asking the person and answers through done, once. The returned function withdraws
    // the ask (the hub's time-out); a done called after it is ignored.
    using Confirm = std::function<Cancel(const MCPAsk& ask, ConfirmDone done)>;
    using Session = std::function<bool(const MCPGrant& grant)>;
    using Log = std::function<void(const MCPLogEntry& entry)>;

    // How one call was decided; the log's text of each comes from toString.
    enum class Decision { allow, session, askYes, askNo, askTimeout, deny };

    static bool noSession(const MCPGrant&) { return false; }

    // Newest first.
    static const QStringList& protocolVersions();
    static QString instructions();

    MCPHub(Upstreams upstreams, RulesSource rules, Confirm confirm, Clock& clock,
        Session session = noSession, Log log = {}, QObject* parent = nullptr);
    ~MCPHub() override;

    // The reply body; nothing for a notification. Never throws: every error is a reply.
    QCoro::Task<std::optional<QByteArray>> handle(QByteArray body, QString client);
    // The exposed tools in listing order, refreshed first when asked or when none are known.
    QCoro::Task<QList<MCPToolInfo>> toolInfos(bool refresh);

private:
    struct Entry {
        QString upstream;
        QString original;
        bool readOnly = false;
        QJsonObject wire;
    };

    // What a listing for one client was built from, and its result written out; nothing when
    // the result could not be written.
    struct Listing {
        quint64 catalog = 0;
        std::optional<MCPRules::Client> rules;
        std::optional<QByteArray> result;
    };

    // Asks the upstreams whose tools may have changed; rebuilds the catalog only when a list
    // did change.
    QCoro::Task<void> refresh();
    QCoro::Task<QJsonObject> call(Entry entry, QString name, QJsonObject arguments, QString client);
    // The person's answer; nothing when the time ran out (the ask is then withdrawn).
    QCoro::Task<std::optional<bool>> ask(MCPAsk ask, std::chrono::milliseconds timeout);
    QCoro::Task<std::optional<QByteArray>> listing(QString client);

    Upstreams m_upstreams;
    RulesSource m_rules;
    Confirm m_confirm;
    Session m_session;
    Log m_log;
    Clock& m_clock;
    QHash<QString, Entry> m_catalog;
    QStringList m_order;
    // The list each upstream id stands for in the catalog: its last answer, nothing before it
    // ever answered.
    QHash<QString, std::optional<MCPUpstream::Tools>> m_built;
    bool m_everBuilt = false;
    quint64 m_catalogVersion = 0;
    QHash<QString, MCPUpstream::Tools> m_fixed; // the lists of upstreams with fixed tools
    QHash<QString, Listing> m_listings; // by client
};

// "allow", "session", "ask:yes", "ask:no", "ask:timeout" or "deny".
QString toString(MCPHub::Decision decision);
