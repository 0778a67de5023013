#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <optional>

// The login session's environment, which programs started later by the session inherit, and
// the user's services that read it.
class SessionEnvironment {
public:
    virtual ~SessionEnvironment() = default;

    // The session's variables; nothing when they cannot be read.
    virtual std::optional<QMap<QString, QString>> read() = 0;
    // Sets the variables for the session and the programs its bus starts.
    virtual void set(const QList<QPair<QString, QString>>& values) = 0;
    // Whether the user's service manager knows the unit.
    virtual bool hasUnit(const QString& unit) = 0;
    virtual void restart(const QString& unit) = 0;
};
