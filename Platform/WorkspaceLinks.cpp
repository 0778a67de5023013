#include "Platform/WorkspaceLinks.h"

namespace WorkspaceLinks {

void open(const QuickLink& link, const QStringList& arguments, const Pasteboard& pasteboard,
    Workspace& workspace, const QDateTime& now)
{
    const auto target = link.target(arguments, pasteboard.text(), now);
    if (!target)
        return;
    // An entry that cannot be started still leaves the default handler.
    if (target->application && workspace.open(target->url, *target->application))
        return;
    workspace.open(target->url);
}

} // namespace WorkspaceLinks
