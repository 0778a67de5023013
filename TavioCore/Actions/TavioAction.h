#pragma once

#include "Base/Json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One thing the assistant can do for the user, described for a language model. The catalogue
// only describes; the launcher executes an action by its name with string arguments.
struct TavioAction {
    // A string argument; every argument is required.
    struct Param {
        QString name;
        QString description;
        // When present, the only values the argument may take, in order.
        std::optional<QStringList> choices = std::nullopt;

        bool operator==(const Param& other) const = default;
    };

    QString name; // French snake case without accents; calls name the action by it
    QString description;
    QList<Param> params; // in declaration order

    // The 21 actions, in their fixed order; built once, safe to reach from any thread.
    static const QList<TavioAction>& catalog();

    // The action as a remote tool definition: name, description, strict true and an object
    // input schema whose properties are strings, all required, nothing else allowed.
    Json claudeTool() const;

    bool operator==(const TavioAction& other) const = default;
};
