#include "Tavio/Shell/ProcessEntry.h"

#include "Platform/SpeechEngineHostWeb.h"
#include "Tavio/MCP/MCPDev.h"
#include "Tavio/Shell/Backends.h"
#include "Tavio/Shell/CodesCheck.h"

#include <cstdio>

using namespace Qt::StringLiterals;

namespace ProcessEntry {

Choice choose(const QStringList& arguments)
{
    const auto after = [&](const QString& flag) -> std::optional<QStringList> {
        const qsizetype at = arguments.indexOf(flag);
        if (at < 0)
            return std::nullopt;
        return arguments.mid(at + 1);
    };
    if (const auto rest = after(u"--mcp-dev"_s))
        return { Mode::mcpDev, *rest };
    if (const auto rest = after(u"--settings-snapshot"_s))
        return { Mode::settingsSnapshot, *rest };
    if (arguments.contains(u"--codes-check"_s))
        return { Mode::codesCheck, {} };
    if (const auto rest = after(u"--toast-snapshot"_s))
        return { Mode::toastSnapshot, *rest };
    return { Mode::normal, {} };
}

int run(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const Choice choice = choose(arguments);
    // The speech engine's scheme exists only when registered before the application object.
    SpeechEngineHostWeb::prepare();
    // The one owner of the desktop's backends, until the application delegate holds them: each
    // is made when a mode first asks for it, and the development server asks for none.
    Backends backends;
    switch (choice.mode) {
    case Mode::mcpDev:
        MCPDev::run(choice.handedOn);
    case Mode::codesCheck:
        return CodesCheck::run(backends.secrets(), stdout);
    case Mode::settingsSnapshot:
    case Mode::toastSnapshot:
        std::fputs("Tavio : ce mode n'est pas encore disponible dans cette version.\n", stderr);
        return 1;
    case Mode::normal:
        break;
    }
    std::fputs("Tavio ne peut pas encore démarrer : l'application n'est pas encore assemblée "
               "dans cette version.\n",
        stderr);
    return 1;
}

} // namespace ProcessEntry
