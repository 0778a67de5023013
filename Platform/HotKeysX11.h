#pragma once

#include "Platform/HotKeys.h"
#include "Platform/XcbDisplay.h"

#include <QList>

#include <cstdint>
#include <map>
#include <optional>

// Hot keys as passive key grabs on the root window of the one X connection, each grabbed with
// and without NumLock and CapsLock so that either lock leaves it working. The server's detectable
// auto-repeat (XKB) makes a held key one press and one release. In a Wayland session, or without
// an X server, every key is refused: a grab there would reach only XWayland's clients.
class HotKeysX11 final : public HotKeys {
public:
    // The display must outlive this object.
    explicit HotKeysX11(XcbDisplay& display);
    ~HotKeysX11() override;
    HotKeysX11(const HotKeysX11&) = delete;
    HotKeysX11& operator=(const HotKeysX11&) = delete;

    int registerKey(quint32 id, quint32 keyCode, quint32 modifiers, Callback pressed,
        Callback released) override;
    void unregisterKey(quint32 id) override;

    // The X keysym of a stored key code (letters, digits, punctuation by their US names, and
    // the named keys); nothing for a code without one.
    static std::optional<quint32> keysym(quint32 keyCode);
    // The stored key code of an X keysym, the table read the other way; nothing for a keysym
    // without one.
    static std::optional<quint32> keyCode(quint32 keysym);
    // The X modifier mask of Shortcut's modifier bits: Super is Mod4, Alt Mod1.
    static quint16 modifierMask(quint32 modifiers);

private:
    struct Grab {
        std::uint8_t keycode = 0;
        quint16 mask = 0;
        // NumLock's modifier, which the key ignores as it does CapsLock.
        quint16 numLock = 0;
        // The masks grabbed: the key's own, with and without the locks.
        QList<quint16> variants;
        unsigned generation = 0;
        Callback pressed;
        Callback released;
        bool down = false;
    };

    bool connect();
    void ungrab(const Grab& grab);
    void onEvent(const xcb_generic_event_t& event);

    XcbDisplay& m_display;
    std::map<quint32, Grab> m_grabs;
    int m_handler = 0;
    // The connection whose auto-repeat was made detectable; 0 before the first.
    unsigned m_repeatGeneration = 0;
};
