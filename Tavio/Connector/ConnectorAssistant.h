#pragma once

#include "MCP/MCPAsk.h"
#include "MCP/MCPHub.h"

#include <QObject>
#include <QString>

// What the agent connector asks of the assistant: the person's answer to an agent's call, and
// a short glance. The assistant implements it on the main thread; the connector keeps it in a
// QPointer, as it may go away first.
class ConnectorAssistant : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ConnectorAssistant() override = default;

    // Queues the ask in the notch and answers through done once, true when the person allows
    // the call. The returned function withdraws the ask (the hub's time-out): the ask leaves
    // the queue and done answers false.
    virtual MCPHub::Cancel confirmMCP(const MCPAsk& ask, MCPHub::ConfirmDone done) = 0;
    // Shows the title and the body as a short glance, kept out of the inbox.
    virtual void flash(const QString& title, const QString& body) = 0;
};
