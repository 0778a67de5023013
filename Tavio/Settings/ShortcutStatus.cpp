#include "Tavio/Settings/ShortcutStatus.h"

ShortcutStatus& ShortcutStatus::shared()
{
    static ShortcutStatus* const status = new ShortcutStatus;
    return *status;
}

void ShortcutStatus::setRefused(const QSet<ShortcutSlot>& refused)
{
    if (refused == m_refused)
        return;
    m_refused = refused;
    Q_EMIT changed();
}
