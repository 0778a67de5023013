#pragma once

#include "MCP/MCPAsk.h"
#include "MCP/MCPHub.h"
#include "Notifications/TavioNotification.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <functional>

class Availability;
class Clock;
class Connector;
class ConnectorAssistant;
class Defaults;
class Notices;
class RunnerClient;
class Sounds;

// What the approvals stand on. The connector may be absent: the answers then save no grants.
// The runner may be absent: an approval then says the key is missing.
struct ApprovalsServices {
    Sounds& sounds;
    Defaults& defaults;
    Clock& clock;
    Connector* connector = nullptr;
    RunnerClient* runner = nullptr;
};

// What the approvals ask of the assistant: the face, worked out again.
struct ApprovalsLinks {
    std::function<void()> refreshMood;
};

// Agents' approvals: the MCP asks queued and answered in the notch, and the runner's approval
// requests answered over its local API, each outcome shown in a short glance.
class Approvals final : public QObject {
    Q_OBJECT
public:
    // An approval waiting in the notch; its reply is given exactly once.
    using AskQueue = MCPAskQueue<std::function<void(bool)>>;
    // The notch glance's four answers to an ask.
    enum class AskAnswer { once, refuse, session, always };

    Approvals(ApprovalsServices services, Notices& notices, Availability& availability,
        ApprovalsLinks links);
    // An agent still waiting is refused, never left hanging.
    ~Approvals() override;

    const AskQueue& asks() const { return m_asks; }
    // confirmMCP may be called on any thread: the ask is queued on this one, and the returned
    // function withdraws it there (the hub's time-out).
    MCPHub::Cancel confirmMCP(const MCPAsk& ask, MCPHub::ConfirmDone done);
    // Shows the oldest ask, or clears the ask glance when none waits.
    void showAsk();
    // Answers the ask of that id; nothing when it was withdrawn.
    void answerAsk(const QString& id, AskAnswer answer);
    void refuseAllMCP();
    // Sends the decision on the runner's approval and shows its outcome in a short glance.
    void answerApproval(const TavioNotification& notification, const QString& id, bool approve);
    // What the agent connector holds: these asks and the notices' flashes, while they live.
    ConnectorAssistant& connectorSide();

private:
    void withdrawAsk(const QString& id);
    QCoro::Task<> sendApproval(TavioNotification notification, QString id, bool approve);
    QDateTime now() const;

    ApprovalsServices m_services;
    Notices& m_notices;
    Availability& m_availability;
    ApprovalsLinks m_links;

    AskQueue m_asks;
    ConnectorAssistant* m_connectorSide = nullptr;
};
