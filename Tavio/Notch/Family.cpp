/*
 * Looks up the button's application before its target, so a missing application ends in the beep
 * with nothing opened or recorded, and a missing target still opens the application with an empty
 * URL.
 */
#include "Tavio/Notch/Family.h"

#include "Launch/RecentRefs.h"
#include "Platform/Workspace.h"
#include "VunKit/VunApp.h"

bool Family::open(Workspace& workspace, const FamilyButton& button,
    const std::function<void()>& beep, const QDateTime& now)
{
    const std::optional<QString> entry = workspace.application(bundleID(button.app));
    if (!entry) {
        if (beep)
            beep();
        return false;
    }
    const std::optional<QUrl> url = button.url();
    if (!url) {
        workspace.open(QUrl(), *entry);
        return true;
    }
    workspace.open(*url, *entry);
    RecentRefs::standard().record(*url, button.title, now);
    return true;
}
