#pragma once

#include "Assistant/Shortcut.h"
#include "Tavio/Settings/ShortcutSlot.h"

#include <QObject>
#include <QWidget>

#include <optional>

class Defaults;
class InternalNotifications;
class ShortcutStatus;
class QKeyEvent;
class QLabel;
class QPushButton;

// Qt's modifiers as the stored bits: Ctrl is control, Alt option, Maj shift and Super command;
// the keypad and other flags are left out.
quint32 carbonModifiers(Qt::KeyboardModifiers modifiers);
// The stored key code of a pressed key, from the hot keys' table; nothing for a key without one
// (a modifier alone, a key the table lacks).
std::optional<quint32> storedKeyCode(const QKeyEvent& event);

// Records one global shortcut: a press of its button waits for a combination, which is checked,
// stored and registered at once. While it waits the shell lets go of its hot keys, and every
// key press of the application comes here.
class ShortcutRecorder : public QWidget {
    Q_OBJECT
public:
    // The shell hears through notifications when to let go of its keys and register them
    // again; status tells which ones the desktop refused.
    ShortcutRecorder(ShortcutSlot slot, Defaults& defaults, InternalNotifications& notifications,
        const ShortcutStatus& status, QWidget* parent = nullptr);
    ~ShortcutRecorder() override;

    ShortcutSlot slot() const { return m_slot; }
    const Shortcut& shortcut() const { return m_shortcut; }
    bool recording() const { return m_recording; }
    const std::optional<QString>& hint() const { return m_hint; }

    void start();
    void stop();
    // Back to the slot's default, which the slot then follows.
    void reset();
    // One key press while recording.
    void handleKey(const QKeyEvent& event);

    static inline const QString addModifier = QStringLiteral("Ajoute Ctrl, Alt ou Super.");
    static inline const QString takenElsewhere
        = QStringLiteral("Pris par une autre app : choisis-en un autre.");

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    ShortcutSlot m_slot;
    Defaults& m_defaults;
    InternalNotifications& m_notifications;
    const ShortcutStatus& m_status;
    Shortcut m_shortcut;
    bool m_recording = false;
    bool m_monitor = false;
    std::optional<QString> m_hint;
    QPushButton* m_record;
    QPushButton* m_reset;
    QLabel* m_line;
};
