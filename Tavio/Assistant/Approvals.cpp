// Agents' approvals: the MCP asks queued and answered in the notch, the runner's approval
// requests answered over its local API, and the short flash glance.
#include "Tavio/Assistant/Approvals.h"

#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Base/Uuid.h"
#include "Notifications/NotificationTargets.h"
#include "Runner/RunnerClient.h"
#include "Tavio/Assistant/Availability.h"
#include "Tavio/Assistant/Notices.h"
#include "Tavio/Assistant/Sounds.h"
#include "Tavio/Connector/Connector.h"
#include "Tavio/Connector/ConnectorAssistant.h"

#include <QPointer>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

// The connector's side of the assistant: a QObject of its own, as the approvals are one
// already; a child of the approvals, so the connector's QPointer empties with them.
class ConnectorSide final : public ConnectorAssistant {
public:
    ConnectorSide(Approvals& approvals, Notices& notices)
        : ConnectorAssistant(&approvals)
        , m_approvals(approvals)
        , m_notices(notices)
    {
    }
    MCPHub::Cancel confirmMCP(const MCPAsk& ask, MCPHub::ConfirmDone done) override
    {
        return m_approvals.confirmMCP(ask, std::move(done));
    }
    void flash(const QString& title, const QString& body) override { m_notices.flash(title, body); }

private:
    Approvals& m_approvals;
    Notices& m_notices;
};

} // namespace

Approvals::Approvals(
    ApprovalsServices services, Notices& notices, Availability& availability, ApprovalsLinks links)
    : m_services(std::move(services))
    , m_notices(notices)
    , m_availability(availability)
    , m_links(std::move(links))
{
}

Approvals::~Approvals()
{
    for (const AskQueue::Item& item : m_asks.takeAll())
        item.reply(false);
}

QDateTime Approvals::now() const
{
    return m_services.clock.now();
}

ConnectorAssistant& Approvals::connectorSide()
{
    if (!m_connectorSide)
        m_connectorSide = new ConnectorSide(*this, m_notices);
    return *m_connectorSide;
}

MCPHub::Cancel Approvals::confirmMCP(const MCPAsk& ask, MCPHub::ConfirmDone done)
{
    const QString id = QString(NotificationIds::mcp) + Uuid::text(QUuid::createUuid());
    QPointer<Approvals> self(this);
    // On this thread whatever the caller's; a direct call when it is this one.
    QMetaObject::invokeMethod(this, [this, id, ask, done = std::move(done)]() mutable {
        m_asks.add(id, ask, std::move(done));
        const bool muted = m_services.defaults.boolean(u"sound.muted"_s).value_or(false);
        if (!m_availability.call().holding(now()) && !muted)
            m_services.sounds.play(
                m_services.sounds.chosen(m_asks.count() == 1 ? Level::interrupt : Level::glance));
        showAsk();
    });
    return [self, id] {
        if (!self)
            return;
        // Queued behind the ask itself, so a withdrawal never overtakes it.
        QMetaObject::invokeMethod(
            self.data(),
            [self, id] {
                if (self)
                    self->withdrawAsk(id);
            },
            Qt::QueuedConnection);
    };
}

void Approvals::withdrawAsk(const QString& id)
{
    const QList<AskQueue::Item> taken = m_asks.take(id, false);
    for (const AskQueue::Item& item : taken)
        item.reply(false);
    if (!taken.isEmpty())
        showAsk();
}

void Approvals::showAsk()
{
    const AskQueue::Item* head = m_asks.head();
    if (!head) {
        if (m_notices.glance() && m_notices.glance()->id.startsWith(NotificationIds::mcp))
            m_notices.setGlance(std::nullopt);
        m_links.refreshMood();
        return;
    }
    TavioNotification glance { head->id, m_asks.sourceLine(), std::nullopt,
        head->ask.client + u" veut utiliser "_s + head->ask.tool, head->ask.summary,
        Level::interrupt, std::nullopt, now() };
    m_notices.show(glance, true, std::nullopt, true);
    m_links.refreshMood();
}

void Approvals::answerAsk(const QString& id, AskAnswer answer)
{
    const bool sameTool = answer == AskAnswer::session || answer == AskAnswer::always;
    const QList<AskQueue::Item> taken = m_asks.take(id, sameTool);
    if (taken.isEmpty())
        return;
    const MCPGrant grant = taken.first().ask.grant();
    if (m_services.connector) {
        if (answer == AskAnswer::session)
            m_services.connector->allowForSession(grant);
        else if (answer == AskAnswer::always)
            m_services.connector->allowAlways(grant.client, grant.tool);
    }
    for (const AskQueue::Item& item : taken)
        item.reply(answer != AskAnswer::refuse);
    showAsk();
}

void Approvals::refuseAllMCP()
{
    for (const AskQueue::Item& item : m_asks.takeAll())
        item.reply(false);
    showAsk();
}

void Approvals::answerApproval(
    const TavioNotification& notification, const QString& id, bool approve)
{
    // The runner's key answers the runner's own requests only, whatever a view offered.
    if (!isFromRunner(notification))
        return;
    [[maybe_unused]] QCoro::Task<> sending = sendApproval(notification, id, approve);
}

QCoro::Task<> Approvals::sendApproval(TavioNotification notification, QString id, bool approve)
{
    QString by = m_services.defaults.string(u"hub.user"_s).value_or(QString());
    if (by.isEmpty())
        by = u"tavio"_s;
    QPointer<Approvals> self(this);
    std::optional<int> status;
    bool answered = true;
    if (m_services.runner) {
        try {
            QCoro::Task<std::optional<int>> sending
                = m_services.runner->answerApproval(id, approve, by);
            status = co_await sending;
        } catch (const TransportFailure&) {
            answered = false;
        }
    }
    if (!self)
        co_return;
    // Nothing was sent: no key, or an id that is no runner id.
    if (answered && !status) {
        m_notices.flash(
            u"Clé Ruddo introuvable"_s, u"Elle doit être dans ~/.config/zulk/api_key."_s);
        co_return;
    }
    // The approval's own glance gives way to its outcome, which would not show over it.
    const bool onItsGlance = m_notices.glance() && m_notices.glance()->id == notification.id;
    const auto tell = [&](const QString& title, const QString& body) {
        if (onItsGlance) {
            m_notices.setGlance(std::nullopt);
            m_notices.cancelGlanceExpiry();
        }
        m_notices.flash(title, body);
    };
    if (!answered) {
        tell(u"Ruddo ne répond pas"_s, u"Vérifie qu’Ruddo tourne, puis réessaie."_s);
        co_return;
    }
    if (*status >= 200 && *status <= 299) {
        m_notices.markRead({ notification.id });
        tell(approve ? u"Approuvé"_s : u"Refusé"_s, notification.title);
    } else if (*status == 401) {
        tell(u"Ruddo refuse la clé"_s, u"Vérifie ~/.config/zulk/api_key."_s);
    } else if (*status == 404) {
        tell(u"Cette demande n'existe plus dans Ruddo"_s, notification.title);
    } else if (*status == 409) {
        tell(u"Déjà décidé dans Ruddo"_s, notification.title);
    } else {
        tell(u"Ruddo a répondu "_s + QString::number(*status), u"Réessaie depuis Quennel."_s);
    }
}
