#pragma once

#include "Actions/TavioAction.h"
#include "Base/Json.h"
#include "Platform/LocalModel.h"

#include <QJsonObject>
#include <QMap>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

// Executes one action on the GUI thread: its name and string arguments in, the text that goes
// back to the model out. The launcher gives it; the chat never runs an action itself.
using RunAction
    = std::function<QCoro::Task<QString>(QString name, QMap<QString, QString> arguments)>;

// An action of the catalogue offered to the local model as a tool.
class TavioTool {
public:
    TavioTool(TavioAction action, RunAction run);

    const TavioAction& action() const { return m_action; }
    QString name() const { return m_action.name; }

    // The parameters as a JSON Schema object: one string property per parameter in order, each
    // with its description, all required; a parameter with choices lists them as "enum" and is
    // titled "<action>_<parameter>".
    Json parameters() const;
    LocalTool definition() const;

    // Hands the call to the executor with the action's parameters that came as strings; the
    // others are left out. Whatever the executor answers is the tool's output.
    QCoro::Task<QString> call(QJsonObject arguments) const;

private:
    TavioAction m_action;
    RunAction m_run;
};
