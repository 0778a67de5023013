#pragma once

#include <QString>

#include <array>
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

    // The key codes of F1 to F20, in that order.
    static constexpr std::array<quint32, 20> functionKeys { 122, 120, 99, 118, 96, 97, 98, 100, 101,
        109, 103, 111, 105, 107, 113, 106, 64, 79, 80, 90 };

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

    // Whether the shortcut may be taken as a global one: it holds Super, Alt or Ctrl, or its key
    // is a function key. Shift alone is not enough.
    bool isUsable() const;

    // A key's name: the special keys' own names ("Espace", "↩", "F1"…), else the characters it
    // typed, trimmed and upper-cased, else "#" and the key code.
    static QString keyLabel(quint32 keyCode, const std::optional<QString>& characters);

    friend bool operator==(const Shortcut&, const Shortcut&) = default;
};
