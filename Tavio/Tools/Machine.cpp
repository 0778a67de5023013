#include "Tavio/Tools/Machine.h"

#include "Base/Defaults.h"
#include "Platform/Workspace.h"
#include "Runner/RunnerClient.h"
#include "Tools/ScriptCommand.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Existence only: a file, a folder or even a dangling link counts.
bool present(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

namespace Machine {

QString home()
{
    return QDir::homePath();
}

bool installed(const QString& bundleID, const Workspace& workspace)
{
    return workspace.application(bundleID).has_value();
}

bool hasAgents()
{
    return present(RunnerClient::defaultKeyPath()) || present(home() + u"/.claude"_s)
        || present(home() + u"/.codex"_s);
}

bool hasScripts(const Defaults& defaults)
{
    const QStringList folders = ScriptCommand::folders(defaults);
    for (const QString& folder : folders) {
        QString path = folder;
        if (path == u"~" || path.startsWith(u"~/"))
            path = home() + path.mid(1);
        if (QFileInfo::exists(path))
            return true;
    }
    return false;
}

} // namespace Machine
