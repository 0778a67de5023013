#include "Platform/WorkspaceLinks.h"

namespace WorkspaceLinks {

QuickLink::ApplicationLookup applications(const Workspace& workspace)
{
    return [&workspace](const QString& name) { return workspace.application(name); };
}

void open(const QuickLink& link, const QStringList& arguments, const Pasteboard& pasteboard,
    Workspace& workspace, const QDateTime& now)
{
    const auto target = link.target(arguments, pasteboard.text(), now, applications(workspace));
    if (!target)
        return;
    // An entry that cannot be started still leaves the default handler.
    if (target->application && workspace.open(target->url, *target->application))
        return;
    workspace.open(target->url);
}

} // namespace WorkspaceLinks
