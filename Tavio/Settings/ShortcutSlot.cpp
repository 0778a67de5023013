#include "Tavio/Settings/ShortcutSlot.h"

#include "Base/Defaults.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

QString toString(ShortcutSlot slot)
{
    switch (slot) {
    case ShortcutSlot::launcher:
        return u"launcher"_s;
    case ShortcutSlot::voice:
        return u"voice"_s;
    case ShortcutSlot::clipboard:
        break;
    }
    return u"clipboard"_s;
}

template<> std::optional<ShortcutSlot> fromString<ShortcutSlot>(const QString& raw)
{
    for (const ShortcutSlot slot : allShortcutSlots()) {
        if (toString(slot) == raw)
            return slot;
    }
    return std::nullopt;
}

QList<ShortcutSlot> allShortcutSlots()
{
    return { ShortcutSlot::launcher, ShortcutSlot::voice, ShortcutSlot::clipboard };
}

size_t qHash(ShortcutSlot slot, size_t seed)
{
    return ::qHash(int(slot), seed);
}

QString defaultsKey(ShortcutSlot slot)
{
    return u"shortcut."_s + toString(slot);
}

QString title(ShortcutSlot slot)
{
    switch (slot) {
    case ShortcutSlot::launcher:
        return u"Ouvrir le lanceur"_s;
    case ShortcutSlot::voice:
        return u"Parler à Tavio (maintenir)"_s;
    case ShortcutSlot::clipboard:
        break;
    }
    return u"Historique du presse-papiers"_s;
}

Shortcut defaultShortcut(ShortcutSlot slot)
{
    switch (slot) {
    case ShortcutSlot::launcher:
        return Shortcut::launcher();
    case ShortcutSlot::voice:
        return Shortcut::voice();
    case ShortcutSlot::clipboard:
        break;
    }
    return Shortcut::clipboard();
}

Shortcut current(ShortcutSlot slot, const Defaults& defaults)
{
    const std::optional<QString> stored = defaults.string(defaultsKey(slot));
    const std::optional<Shortcut> shortcut = stored ? Shortcut::fromStored(*stored) : std::nullopt;
    return shortcut.value_or(defaultShortcut(slot));
}
