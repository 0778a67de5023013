#pragma once

#include <QString>

#include <optional>

// A global shortcut: the key's code, its modifier bits and the key's name as shown. The codes
// and bits keep the stored form the settings have always used ("49|2048|Espace"); the hot-key
// backend translates them for the display server.
struct Shortcut {
    // Modifier bits.
    static constexpr quint32 cmd = 0x100;
    static constexpr quint32 shift = 0x200;
    static constexpr quint32 option = 0x800;
    static constexpr quint32 control = 0x1000;

    quint32 keyCode = 0;
    quint32 modifiers = 0;
    QString label;

    // The three defaults: Alt+Espace, Alt+Maj+Espace and Alt+Maj+V.
    static Shortcut launcher();
    static Shortcut voice();
    static Shortcut clipboard();

    // "<key code>|<modifiers>|<label>": two unsigned 32-bit decimal numbers (an optional "+",
    // no spaces) and a label that is not empty and may hold "|". Nothing for anything else.
    static std::optional<Shortcut> fromStored(const QString& stored);
    QString stored() const;

    // The modifiers' key names in the order Ctrl, Alt, Maj, Super, then the label, joined by
    // "+": "Alt+Maj+Espace"; the label alone without a modifier.
    QString display() const;

    friend bool operator==(const Shortcut&, const Shortcut&) = default;
};
