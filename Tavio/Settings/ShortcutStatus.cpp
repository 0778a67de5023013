#include "Tavio/Settings/ShortcutStatus.h"

ShortcutStatus::ShortcutStatus(QObject* parent)
    : QObject(parent)
{
}

void ShortcutStatus::setRefused(const QSet<ShortcutSlot>& refused)
{
    if (refused == m_refused)
        return;
    m_refused = refused;
    Q_EMIT changed();
}
