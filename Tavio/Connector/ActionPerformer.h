#pragma once

#include "MCP/TavioActionsUpstream.h"

#include <QMap>
#include <QObject>
#include <QString>

// The launcher's executor of the assistant's actions, as the agent connector reaches it. The
// launcher's executor implements it on the main thread; the connector keeps it in a QPointer, as
// it may go away first.
class ActionPerformer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ActionPerformer() override = default;

    // Runs the catalogue's action of that name with its text arguments and answers with the
    // result text through done, once: refusals and failures are texts too.
    virtual void perform(const QString& action, const QMap<QString, QString>& arguments,
        TavioActionsUpstream::PerformDone done)
        = 0;
};
