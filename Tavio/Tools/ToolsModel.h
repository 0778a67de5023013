#pragma once

#include "Base/ProgramRun.h"
#include "Tools/ModelsCheck.h"
#include "Tools/ToolsEnv.h"

#include <QString>
#include <QStringList>

#include <optional>

class SessionEnvironment;

// The application's side of the local tooling: the tools settings applied to the login
// session, and the developer tools found on disk.
class ToolsModel {
public:
    // The local model server, restarted when a setting changed.
    static inline const QString modelServerUnit = QStringLiteral("ollama.service");

    struct Located {
        QString path;
        std::optional<QString> version;
        bool operator==(const Located& other) const = default;
    };

    // Runs a program and waits for it: its status (-1 when it could not start or was stopped
    // after the time limit) and its output, standard error included. It reads /dev/null.
    static ProgramRun run(const QString& path, const QStringList& arguments,
        int timeoutMs = ProgramRun::defaultTimeoutMs);

    // Sets each name's last value in the session, compared with the session as read first;
    // restarts the model server when a value changed and the user has its unit.
    static void apply(const ToolsEnv& env, SessionEnvironment& session);

    // The first executable of the tool in the search folders ("~" is the home folder), with
    // the version its "--version" prints.
    static std::optional<Located> locate(const DevTool& tool);
    static std::optional<Located> locate(const DevTool& tool, const QString& home,
        const QStringList& folders, int timeoutMs = ProgramRun::defaultTimeoutMs);
};
