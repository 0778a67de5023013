#pragma once

#include "Assistant/Shortcut.h"

#include <QList>
#include <QString>

#include <optional>

class Defaults;

template<typename E> std::optional<E> fromString(const QString& raw);

// The three global shortcuts.
enum class ShortcutSlot { launcher, voice, clipboard };

// "launcher", "voice", "clipboard".
QString toString(ShortcutSlot slot);
template<> std::optional<ShortcutSlot> fromString<ShortcutSlot>(const QString& raw);
// In case order.
QList<ShortcutSlot> allShortcutSlots();
size_t qHash(ShortcutSlot slot, size_t seed = 0);

// The setting that holds the slot's stored shortcut: "shortcut.<slot>".
QString defaultsKey(ShortcutSlot slot);
// "Ouvrir le lanceur", "Parler à Tavio (maintenir)", "Historique du presse-papiers".
QString title(ShortcutSlot slot);
Shortcut defaultShortcut(ShortcutSlot slot);
// The slot's stored shortcut; its default when the setting is absent or not a valid stored form.
Shortcut current(ShortcutSlot slot, const Defaults& defaults);
