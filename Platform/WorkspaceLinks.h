#pragma once

#include "Platform/Pasteboard.h"
#include "Platform/Workspace.h"
#include "VunLinks/QuickLink.h"

#include <QDateTime>
#include <QStringList>

namespace WorkspaceLinks {
// The workspace's application lookup, for QuickLink::target. The workspace must outlive it.
QuickLink::ApplicationLookup applications(const Workspace& workspace);
// Opens a quick link filled with the arguments, the clipboard's text and today's date: with
// its application when that is installed, else with the default handler. An address that does
// not parse, or that names a local file or a script, is not opened; an application that cannot
// be started falls back to the default handler. Reports nothing.
void open(const QuickLink& link, const QStringList& arguments, const Pasteboard& pasteboard,
    Workspace& workspace, const QDateTime& now = QDateTime::currentDateTime());
} // namespace WorkspaceLinks
