#pragma once

#include "Tavio/Settings/ShortcutSlot.h"

#include <QObject>
#include <QSet>

// The global shortcuts the desktop refused at the last registration, typically because another
// program holds the combination: the shell writes it after each registration, the settings
// window reads it.
class ShortcutStatus : public QObject {
    Q_OBJECT
public:
    explicit ShortcutStatus(QObject* parent = nullptr);

    QSet<ShortcutSlot> refused() const { return m_refused; }
    // Replaces the set; an empty one clears earlier refusals.
    void setRefused(const QSet<ShortcutSlot>& refused);

Q_SIGNALS:
    // Only when the set changed.
    void changed();

private:
    QSet<ShortcutSlot> m_refused;
};
