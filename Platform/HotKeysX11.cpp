#include "Platform/HotKeysX11.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QString>

#include <xcb/xcb.h>
#include <xcb/xproto.h>
// The XKB header names a member "explicit", a keyword of C++.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit

#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

Q_LOGGING_CATEGORY(lcHotKeys, "fr.vun.tavio.hotkeys")

namespace {

// The stored key codes are those of the ANSI keyboard the settings were first written on; a
// letter or a sign stands for the key that types it on the current layout, as its label says.
struct KeyCodeSym {
    quint32 keyCode;
    quint32 keysym;
};

constexpr KeyCodeSym keyTable[] = {
    // Letters.
    { 0, XK_a },
    { 1, XK_s },
    { 2, XK_d },
    { 3, XK_f },
    { 4, XK_h },
    { 5, XK_g },
    { 6, XK_z },
    { 7, XK_x },
    { 8, XK_c },
    { 9, XK_v },
    { 11, XK_b },
    { 12, XK_q },
    { 13, XK_w },
    { 14, XK_e },
    { 15, XK_r },
    { 16, XK_y },
    { 17, XK_t },
    { 31, XK_o },
    { 32, XK_u },
    { 34, XK_i },
    { 35, XK_p },
    { 37, XK_l },
    { 38, XK_j },
    { 40, XK_k },
    { 45, XK_n },
    { 46, XK_m },
    // Digits.
    { 18, XK_1 },
    { 19, XK_2 },
    { 20, XK_3 },
    { 21, XK_4 },
    { 22, XK_6 },
    { 23, XK_5 },
    { 25, XK_9 },
    { 26, XK_7 },
    { 28, XK_8 },
    { 29, XK_0 },
    // Punctuation.
    { 24, XK_equal },
    { 27, XK_minus },
    { 30, XK_bracketright },
    { 33, XK_bracketleft },
    { 39, XK_apostrophe },
    { 41, XK_semicolon },
    { 42, XK_backslash },
    { 43, XK_comma },
    { 44, XK_slash },
    { 47, XK_period },
    { 50, XK_grave },
    // Named keys.
    { 49, XK_space },
    { 36, XK_Return },
    { 76, XK_KP_Enter },
    { 48, XK_Tab },
    { 51, XK_BackSpace },
    { 117, XK_Delete },
    { 53, XK_Escape },
    { 123, XK_Left },
    { 124, XK_Right },
    { 125, XK_Down },
    { 126, XK_Up },
    { 115, XK_Home },
    { 119, XK_End },
    { 116, XK_Page_Up },
    { 121, XK_Page_Down },
    // Function keys.
    { 122, XK_F1 },
    { 120, XK_F2 },
    { 99, XK_F3 },
    { 118, XK_F4 },
    { 96, XK_F5 },
    { 97, XK_F6 },
    { 98, XK_F7 },
    { 100, XK_F8 },
    { 101, XK_F9 },
    { 109, XK_F10 },
    { 103, XK_F11 },
    { 111, XK_F12 },
    { 105, XK_F13 },
    { 107, XK_F14 },
    { 113, XK_F15 },
    { 106, XK_F16 },
    { 64, XK_F17 },
    { 79, XK_F18 },
    { 80, XK_F19 },
    { 90, XK_F20 },
};

// Shortcut's modifier bits.
constexpr quint32 cmdBit = 0x100;
constexpr quint32 shiftBit = 0x200;
constexpr quint32 optionBit = 0x800;
constexpr quint32 controlBit = 0x1000;

template<typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The current keyboard map: the keycodes of keysyms, and which modifier NumLock is.
class KeyMap {
public:
    explicit KeyMap(xcb_connection_t* connection)
        : m_keys(nullptr, &std::free)
        , m_modifiers(nullptr, &std::free)
    {
        const xcb_setup_t* setup = xcb_get_setup(connection);
        m_first = setup->min_keycode;
        const auto keys = xcb_get_keyboard_mapping(
            connection, m_first, std::uint8_t(setup->max_keycode - setup->min_keycode + 1));
        const auto modifiers = xcb_get_modifier_mapping(connection);
        m_keys.reset(xcb_get_keyboard_mapping_reply(connection, keys, nullptr));
        m_modifiers.reset(xcb_get_modifier_mapping_reply(connection, modifiers, nullptr));
    }

    // The first key that gives the keysym unshifted, else shifted, as xdotool and the X
    // library look keys up.
    std::optional<std::uint8_t> keycode(quint32 keysym) const
    {
        if (!m_keys || m_keys->keysyms_per_keycode == 0)
            return std::nullopt;
        const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(m_keys.get());
        const int length = xcb_get_keyboard_mapping_keysyms_length(m_keys.get());
        const int per = m_keys->keysyms_per_keycode;
        for (int column = 0; column < std::min(per, 2); ++column)
            for (int i = column; i < length; i += per)
                if (symbols[i] == keysym)
                    return std::uint8_t(m_first + i / per);
        return std::nullopt;
    }

    // The modifier mask NumLock sets; 0 when no modifier holds it.
    quint16 numLockMask() const
    {
        const std::optional<std::uint8_t> numLock = keycode(XK_Num_Lock);
        if (!numLock || !m_modifiers)
            return 0;
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(m_modifiers.get());
        const int per = m_modifiers->keycodes_per_modifier;
        for (int modifier = 0; modifier < 8; ++modifier)
            for (int i = 0; i < per; ++i)
                if (codes[modifier * per + i] == *numLock)
                    return quint16(1 << modifier);
        return 0;
    }

private:
    Reply<xcb_get_keyboard_mapping_reply_t> m_keys;
    Reply<xcb_get_modifier_mapping_reply_t> m_modifiers;
    xcb_keycode_t m_first = 0;
};

// The modifiers that tell one grab from another: CapsLock and the buttons do not, nor NumLock,
// whichever modifier it is.
constexpr quint16 comparedModifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1
    | XCB_MOD_MASK_2 | XCB_MOD_MASK_3 | XCB_MOD_MASK_4 | XCB_MOD_MASK_5;

// Linux keyboard maps give F13 to F20 other names (XF86Tools, XF86Launch5…, or none): those
// keys are then found by their place, the kernel's key numbers (KEY_F13 is 183) plus 8, as X
// numbers them.
std::optional<std::uint8_t> functionKeycode(quint32 keyCode, xcb_connection_t* connection)
{
    constexpr quint32 highFunctionKeys[] = { 105, 107, 113, 106, 64, 79, 80, 90 };
    const auto found = std::find(std::begin(highFunctionKeys), std::end(highFunctionKeys), keyCode);
    if (found == std::end(highFunctionKeys))
        return std::nullopt;
    const int keycode = 8 + 183 + int(found - std::begin(highFunctionKeys));
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (keycode < setup->min_keycode || keycode > setup->max_keycode)
        return std::nullopt;
    return std::uint8_t(keycode);
}

} // namespace

HotKeysX11::HotKeysX11(XcbDisplay& display)
    : m_display(display)
{
}

HotKeysX11::~HotKeysX11()
{
    if (m_handler)
        m_display.removeEventHandler(m_handler);
    for (const auto& [id, grab] : m_grabs)
        ungrab(grab);
}

std::optional<quint32> HotKeysX11::keysym(quint32 keyCode)
{
    for (const KeyCodeSym& entry : keyTable) {
        if (entry.keyCode == keyCode)
            return entry.keysym;
    }
    return std::nullopt;
}

std::optional<quint32> HotKeysX11::keyCode(quint32 keysym)
{
    for (const KeyCodeSym& entry : keyTable) {
        if (entry.keysym == keysym)
            return entry.keyCode;
    }
    return std::nullopt;
}

quint16 HotKeysX11::modifierMask(quint32 modifiers)
{
    quint16 mask = 0;
    if (modifiers & shiftBit)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & controlBit)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & optionBit)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & cmdBit)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

bool HotKeysX11::connect()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || XcbDisplay::waylandSession()
        || !m_display.ensure())
        return false;
    if (!m_handler)
        m_handler = m_display.addEventHandler(
            [this](const xcb_generic_event_t& event) { onEvent(event); });
    if (m_repeatGeneration != m_display.generation()) {
        m_repeatGeneration = m_display.generation();
        // Without it a held key would come as a stream of presses and releases.
        xcb_connection_t* const connection = m_display.connection();
        const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(connection, &xcb_xkb_id);
        bool detectable = false;
        if (xkb && xkb->present) {
            Reply<xcb_xkb_use_extension_reply_t> use(
                xcb_xkb_use_extension_reply(connection,
                    xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION),
                    nullptr),
                &std::free);
            if (use && use->supported) {
                Reply<xcb_xkb_per_client_flags_reply_t> flags(
                    xcb_xkb_per_client_flags_reply(connection,
                        xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD,
                            XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                            XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0),
                        nullptr),
                    &std::free);
                detectable
                    = flags && (flags->value & XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT);
            }
        }
        if (!detectable)
            qCWarning(lcHotKeys) << "Tavio: no detectable auto-repeat, a held key repeats";
    }
    return true;
}

int HotKeysX11::registerKey(
    quint32 id, quint32 keyCode, quint32 modifiers, Callback pressed, Callback released)
{
    unregisterKey(id);
    if (!connect())
        return unavailable;
    const std::optional<quint32> sym = keysym(keyCode);
    xcb_connection_t* const connection = m_display.connection();
    const KeyMap map(connection);
    std::optional<std::uint8_t> keycode = sym ? map.keycode(*sym) : std::nullopt;
    if (!keycode)
        keycode = functionKeycode(keyCode, connection);
    if (!keycode)
        return noSuchKey;

    Grab grab;
    grab.keycode = *keycode;
    grab.mask = modifierMask(modifiers);
    grab.generation = m_display.generation();
    grab.pressed = std::move(pressed);
    grab.released = std::move(released);
    grab.numLock = map.numLockMask();
    // The server would let this client grab the same combination twice, the second grab
    // silently standing for both.
    for (const auto& [otherID, other] : m_grabs) {
        if (other.generation == grab.generation && other.keycode == grab.keycode
            && other.mask == grab.mask)
            return taken;
    }
    for (const quint16 lock : { quint16(0), quint16(XCB_MOD_MASK_LOCK), grab.numLock,
             quint16(grab.numLock | XCB_MOD_MASK_LOCK) }) {
        if (!grab.variants.contains(grab.mask | lock))
            grab.variants.append(grab.mask | lock);
    }
    // Each grab is checked on its own: the server refuses one another client holds with
    // BadAccess, which is a status here, never an error on the connection.
    QList<xcb_void_cookie_t> cookies;
    for (const quint16 variant : std::as_const(grab.variants))
        cookies.append(xcb_grab_key_checked(connection, 1, m_display.root(), variant, grab.keycode,
            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    int status = registered;
    for (const xcb_void_cookie_t cookie : std::as_const(cookies)) {
        if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
            if (status == registered)
                status = error->error_code;
            std::free(error);
        }
    }
    if (status == registered && xcb_connection_has_error(connection))
        status = unavailable;
    if (status != registered) {
        // Lets go of the variants that were had, so that nothing half-works.
        ungrab(grab);
        return status;
    }
    m_grabs.insert_or_assign(id, std::move(grab));
    return registered;
}

void HotKeysX11::unregisterKey(quint32 id)
{
    const auto found = m_grabs.find(id);
    if (found == m_grabs.end())
        return;
    const Grab grab = std::move(found->second);
    m_grabs.erase(found);
    ungrab(grab);
}

void HotKeysX11::ungrab(const Grab& grab)
{
    // Grabs die with the connection they were made on.
    if (grab.generation != m_display.generation() || !m_display.connection()
        || xcb_connection_has_error(m_display.connection()))
        return;
    for (const quint16 variant : grab.variants)
        xcb_ungrab_key(m_display.connection(), grab.keycode, m_display.root(), variant);
    xcb_flush(m_display.connection());
}

void HotKeysX11::onEvent(const xcb_generic_event_t& event)
{
    const std::uint8_t type = event.response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return;
    // Release events have the same layout as press events.
    const auto& key = reinterpret_cast<const xcb_key_press_event_t&>(event);
    const unsigned generation = m_display.generation();
    Callback callback;
    if (type == XCB_KEY_PRESS) {
        for (auto& [id, grab] : m_grabs) {
            if (grab.generation != generation || grab.keycode != key.detail)
                continue;
            if ((key.state & comparedModifiers & ~grab.numLock) != grab.mask)
                continue;
            // With detectable auto-repeat, a held key repeats its press alone.
            if (grab.down)
                return;
            grab.down = true;
            callback = grab.pressed;
            break;
        }
    } else {
        // The modifiers may have come up first: the release belongs to the key that went down.
        for (auto& [id, grab] : m_grabs) {
            if (grab.generation != generation || grab.keycode != key.detail || !grab.down)
                continue;
            grab.down = false;
            callback = grab.released;
            break;
        }
    }
    // A copy: the callback may unregister its own key.
    if (callback)
        callback();
}
