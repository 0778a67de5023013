#include "Platform/TextTyperXTest.h"

#include <QList>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

constexpr xcb_keysym_t shiftKeysym = 0xffe1; // Shift_L

// The keysym of a character: Latin-1 ones are their own code, others carry the Unicode flag.
xcb_keysym_t keysymOf(char32_t character)
{
    if ((character >= 0x20 && character <= 0x7e) || (character >= 0xa0 && character <= 0xff))
        return character;
    return 0x01000000 | character;
}

struct Key {
    xcb_keycode_t code = 0;
    bool shifted = false;
};

class KeyMap {
public:
    explicit KeyMap(xcb_connection_t* connection)
    {
        const xcb_setup_t* setup = xcb_get_setup(connection);
        m_first = setup->min_keycode;
        const uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
        m_reply = xcb_get_keyboard_mapping_reply(
            connection, xcb_get_keyboard_mapping(connection, m_first, count), nullptr);
        if (m_reply) {
            m_symbols = xcb_get_keyboard_mapping_keysyms(m_reply);
            m_length = xcb_get_keyboard_mapping_keysyms_length(m_reply);
        }
    }
    ~KeyMap() { std::free(m_reply); }
    KeyMap(const KeyMap&) = delete;
    KeyMap& operator=(const KeyMap&) = delete;

    // The key that gives the keysym without a modifier, else with Shift.
    std::optional<Key> find(xcb_keysym_t keysym) const
    {
        if (!m_reply || m_reply->keysyms_per_keycode == 0)
            return std::nullopt;
        const int per = m_reply->keysyms_per_keycode;
        for (int column = 0; column < std::min(per, 2); ++column)
            for (int i = column; i < m_length; i += per)
                if (m_symbols[i] == keysym)
                    return Key { xcb_keycode_t(m_first + i / per), column == 1 };
        return std::nullopt;
    }

private:
    xcb_get_keyboard_mapping_reply_t* m_reply = nullptr;
    const xcb_keysym_t* m_symbols = nullptr;
    int m_length = 0;
    xcb_keycode_t m_first = 0;
};

void press(xcb_connection_t* connection, xcb_keycode_t code, bool down)
{
    xcb_test_fake_input(connection, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, XCB_CURRENT_TIME,
        XCB_NONE, 0, 0, 0);
}

} // namespace

bool TextTyperXTest::available()
{
    if (XcbDisplay::waylandSession() || !m_display.ensure())
        return false;
    const xcb_query_extension_reply_t* extension
        = xcb_get_extension_data(m_display.connection(), &xcb_test_id);
    return extension && extension->present;
}

bool TextTyperXTest::type(const QString& text)
{
    if (!available())
        return false;
    xcb_connection_t* connection = m_display.connection();
    const KeyMap map(connection);
    const std::optional<Key> shift = map.find(shiftKeysym);
    QList<Key> keys;
    for (const char32_t character : text.toUcs4()) {
        const std::optional<Key> key = map.find(keysymOf(character));
        if (!key || (key->shifted && !shift))
            return false;
        keys.append(*key);
    }
    for (const Key& key : std::as_const(keys)) {
        if (key.shifted)
            press(connection, shift->code, true);
        press(connection, key.code, true);
        press(connection, key.code, false);
        if (key.shifted)
            press(connection, shift->code, false);
    }
    // A round trip: the server has taken every key before this returns.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    return !xcb_connection_has_error(connection);
}
