#include "Tavio/Connector/Connector.h"

#include "Base/Defaults.h"
#include "Base/Failure.h"
#include "Base/SecretStore.h"
#include "Hub/HubClient.h"
#include "Hub/Secrets.h"
#include "MCP/MCPHTTPServer.h"
#include "MCP/MCPTokens.h"
#include "Platform/Pasteboard.h"
#include "Platform/Workspace.h"
#include "Runner/RunnerClient.h"
#include "Tavio/Connector/ActionPerformer.h"
#include "Tavio/Connector/ConnectorAssistant.h"
#include "Tavio/MCP/MCPAssembly.h"

#include <QLoggingCategory>
#include <QMutexLocker>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcConnector, "fr.vun.tavio.connector")

const QString service = u"tavio"_s;

QString account(const QString& client)
{
    return u"mcp."_s + client;
}

} // namespace

Connector::Connector(SecretStore& secrets, Pasteboard& pasteboard, Workspace& workspace,
    Defaults& defaults, HubClient& hubClient, RunnerClient& runner, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_secrets(secrets)
    , m_pasteboard(pasteboard)
    , m_workspace(workspace)
    , m_defaults(defaults)
    , m_clock(clock)
    , m_hubClient(hubClient)
    , m_runner(runner)
    , m_status(u"Arrêté."_s)
    , m_rules(MCPRules::load(MCPRules::url()))
    , m_tokens(std::make_shared<MCPTokens>())
{
}

// The server goes first (the last member): its thread is joined before anything it calls.
Connector::~Connector() = default;

void Connector::attach(ActionPerformer* launcher, ConnectorAssistant* assistant)
{
    m_launcher = launcher;
    m_assistant = assistant;
    const MCPLogStore store = MCPLogStore::standard();
    store.trim(fileLimit);
    m_log = store.load(logLimit);
    Q_EMIT changed();
    if (m_defaults.boolean(u"mcp.on"_s).value_or(false))
        start();
}

void Connector::start()
{
    m_server.reset();
    reloadTokens();
    const quint16 listening = port();
    hub();
    m_server = m_assembly->server(listening, m_tokens);
    const quint64 generation = ++m_serverGeneration;
    // Reported on the server's thread; the status changes here, unless another server has
    // replaced this one meanwhile.
    m_server->setOnState([this, generation, listening](std::optional<QString> failure) {
        QMetaObject::invokeMethod(
            this,
            [this, generation, listening, failure] {
                if (generation != m_serverGeneration)
                    return;
                if (failure)
                    setStatus(u"Arrêté : le port %1 est sans doute pris par un autre programme "
                              u"(%2)."_s.arg(listening)
                                  .arg(*failure));
                else
                    setStatus(u"En marche : http://127.0.0.1:%1/mcp (seulement depuis cet "
                              u"ordinateur)."_s.arg(listening));
            },
            Qt::QueuedConnection);
    });
    m_server->start();
}

void Connector::stop()
{
    if (m_server)
        m_server->stop();
    m_server.reset();
    ++m_serverGeneration;
    setStatus(u"Arrêté."_s);
}

quint16 Connector::effectivePort(const Defaults& defaults)
{
    const std::optional<qint64> port = defaults.integer(u"mcp.port"_s);
    if (port && *port >= 1024 && *port <= 65535)
        return quint16(*port);
    return defaultPort;
}

quint16 Connector::port() const
{
    return effectivePort(m_defaults);
}

QString Connector::url() const
{
    return u"http://127.0.0.1:%1/mcp"_s.arg(port());
}

void Connector::setRules(const MCPRules& rules)
{
    m_rules = rules;
    Q_EMIT changed();
}

QStringList Connector::clients() const
{
    QStringList names = m_rules.clients.keys();
    std::sort(names.begin(), names.end(),
        [](const QString& a, const QString& b) { return compareCodePoints(a, b) < 0; });
    return names;
}

void Connector::addClient(const QString& name)
{
    if (!MCPRules::isValidClient(name) || m_rules.clients.contains(name))
        return;
    m_rules.clients.insert(name, MCPRules::Client {});
    Q_EMIT changed();
    save();
}

void Connector::removeClient(const QString& name)
{
    if (!m_rules.clients.contains(name))
        return;
    m_rules.clients.remove(name);
    Q_EMIT changed();
    try {
        Secrets(m_secrets).remove(account(name), service);
    } catch (const Failure& failure) {
        // A keyring that cannot be reached keeps the item; the token table drops it below.
        qCWarning(lcConnector).noquote()
            << "token of" << name << "left in the keyring:" << failure.description();
    }
    save();
    reloadTokens();
    revokeClient(name);
}

std::optional<QString> Connector::token(const QString& client, bool fresh)
{
    const Secrets secrets(m_secrets);
    if (!fresh) {
        try {
            if (const auto stored = secrets.read(account(client), service))
                return stored;
        } catch (const SecretStoreFailure& failure) {
            // The token is there but out of reach: a new one would replace it.
            setStatus(failure.description() + u'.');
            return std::nullopt;
        }
    }
    const QString made = MCPRules::newToken();
    try {
        secrets.write(made, account(client), service);
    } catch (const Failure&) {
        setStatus(u"Jeton non enregistré dans le trousseau de clés."_s);
        return std::nullopt;
    }
    reloadTokens();
    // Approvals were given to the holder of the old token.
    revokeClient(client);
    return made;
}

void Connector::copy(const QString& text)
{
    m_pasteboard.setText(text, true);
    if (m_assistant)
        m_assistant->flash(u"Copié"_s, u"Colle-le dans ton terminal ou ta config."_s);
}

void Connector::reloadTokens()
{
    const Secrets secrets(m_secrets);
    QList<MCPTokens::Pair> pairs;
    try {
        for (auto it = m_rules.clients.cbegin(); it != m_rules.clients.cend(); ++it) {
            if (const auto token = secrets.read(account(it.key()), service))
                pairs.append({ *token, it.key() });
        }
    } catch (const SecretStoreFailure&) {
        // A locked keyring signs no client out: the tokens already known keep working.
        return;
    }
    m_tokens->replace(pairs);
}

void Connector::save()
{
    try {
        // A file that does not decode is set aside under a dated name, not written over.
        m_rules.save(MCPRules::url());
    } catch (const Failure& failure) {
        setStatus(u"Règles non enregistrées : "_s + failure.description());
    }
}

std::optional<MCPDecision> Connector::ruleForTool(const QString& client, const QString& tool) const
{
    const auto found = m_rules.clients.constFind(client);
    if (found == m_rules.clients.cend() || !found->tools.contains(tool))
        return std::nullopt;
    return found->tools.value(tool);
}

std::optional<MCPDecision> Connector::ruleForUpstream(
    const QString& client, const QString& upstream) const
{
    const auto found = m_rules.clients.constFind(client);
    if (found == m_rules.clients.cend() || !found->upstreams.contains(upstream))
        return std::nullopt;
    return found->upstreams.value(upstream);
}

void Connector::allowAlways(const QString& client, const QString& tool)
{
    const QString path = MCPRules::url();
    try {
        // The file as it is now, so that edits made to it since the pane loaded it survive; a
        // file that does not decode is left alone.
        const bool usable = MCPRules::update(path, [&](MCPRules& rules) {
            const auto found = rules.clients.find(client);
            if (found == rules.clients.end())
                return false;
            found->tools.insert(tool, MCPDecision::allow);
            return true;
        });
        if (!usable)
            return;
    } catch (const Failure& failure) {
        setStatus(u"Règles non enregistrées : "_s + failure.description());
    }
    m_rules = MCPRules::load(path);
    Q_EMIT changed();
}

void Connector::allowForSession(const MCPGrant& grant)
{
    {
        const QMutexLocker locker(&m_grantsLock);
        m_grants.insert(grant);
    }
    publishSession();
}

void Connector::revokeSession(const MCPGrant& grant)
{
    {
        const QMutexLocker locker(&m_grantsLock);
        m_grants.remove(grant);
    }
    publishSession();
}

void Connector::revokeClient(const QString& client)
{
    {
        const QMutexLocker locker(&m_grantsLock);
        m_grants.removeIf([&](const MCPGrant& grant) { return grant.client == client; });
    }
    publishSession();
}

bool Connector::granted(const MCPGrant& grant) const
{
    const QMutexLocker locker(&m_grantsLock);
    return m_grants.contains(grant);
}

void Connector::publishSession()
{
    QList<MCPGrant> sorted;
    {
        const QMutexLocker locker(&m_grantsLock);
        sorted = m_grants.values();
    }
    std::sort(sorted.begin(), sorted.end());
    m_session = sorted;
    Q_EMIT changed();
}

void Connector::refreshTools()
{
    setRules(MCPRules::load(MCPRules::url()));
    QCoro::Task<QList<MCPToolInfo>> listing = hub().toolInfos(true);
    listing.then([self = QPointer<Connector>(this)](const QList<MCPToolInfo>& tools) {
        if (!self)
            return;
        self->m_tools = tools;
        Q_EMIT self->changed();
    });
}

MCPHub& Connector::hub()
{
    if (m_assembly)
        return m_assembly->hub();

    MCPAssembly::Parts parts;
    parts.perform = [this](const QString& action, const QMap<QString, QString>& arguments,
                        TavioActionsUpstream::PerformDone done) {
        if (!m_launcher)
            return done(std::nullopt);
        m_launcher->perform(action, arguments, std::move(done));
    };
    // Asked for every use, so that a hub paired after launch is picked up.
    parts.orbeline = [this](HTTPUpstream::EndpointDone done) {
        const auto endpoint = m_hubClient.mcpEndpoint();
        if (!endpoint)
            return done(std::nullopt);
        MCPEndpoint relayed { endpoint->url, {} };
        for (auto it = endpoint->headers.cbegin(); it != endpoint->headers.cend(); ++it)
            relayed.headers.append({ it.key().toUtf8(), it.value().toUtf8() });
        done(relayed);
    };
    parts.zulk = MCPAssembly::Zulk { &m_runner };
    parts.open = [this](const QUrl& link, VunAppsUpstream::OpenDone done) { done(open(link)); };
    parts.rulesPath = MCPRules::url();
    parts.logPath = MCPLogStore::standard().url();
    parts.confirm = [this](const MCPAsk& ask, MCPHub::ConfirmDone done) -> MCPHub::Cancel {
        if (!m_assistant) {
            done(false);
            return {};
        }
        return m_assistant->confirmMCP(ask, std::move(done));
    };
    parts.session = [this](const MCPGrant& grant) { return granted(grant); };
    parts.logged = [this](const MCPLogEntry& entry) { logged(entry); };
    m_assembly = std::make_unique<MCPAssembly>(std::move(parts), m_clock);
    return m_assembly->hub();
}

bool Connector::open(const QUrl& link)
{
    const std::optional<QString> entry = m_workspace.handler(link.scheme());
    if (!entry)
        return false;
    return m_workspace.open(link, *entry);
}

void Connector::setStatus(const QString& status)
{
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT changed();
}

void Connector::logged(const MCPLogEntry& entry)
{
    m_log.append(entry);
    while (m_log.size() > logLimit)
        m_log.removeFirst();
    Q_EMIT changed();
}
