#include "Platform/WindowsX11.h"

#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include <cstdlib>
#include <cstring>

namespace {
// Titles are short: 16 KiB is plenty.
constexpr unsigned titleBytes = 16384;
} // namespace

bool WindowsX11::connect()
{
    if (XcbDisplay::waylandSession() || !m_display.ensure())
        return false;
    if (m_atomsGeneration != m_display.generation()) {
        m_activeAtom = m_display.atom("_NET_ACTIVE_WINDOW");
        m_nameAtom = m_display.atom("_NET_WM_NAME");
        m_utf8Atom = m_display.atom("UTF8_STRING");
        m_atomsGeneration = m_display.generation();
    }
    return true;
}

std::optional<FocusedWindow> WindowsX11::focused()
{
    if (!connect())
        return std::nullopt;
    const auto active = m_display.property(m_display.root(), m_activeAtom, XCB_ATOM_WINDOW);
    if (!active || active->size() < 4)
        return std::nullopt;
    xcb_window_t window = 0;
    std::memcpy(&window, active->constData(), sizeof window);
    if (window == XCB_WINDOW_NONE)
        return std::nullopt;
    FocusedWindow found;
    found.id = window;
    if (const auto name = m_display.property(window, m_nameAtom, m_utf8Atom, titleBytes))
        found.title = QString::fromUtf8(*name);
    else if (const auto legacy
        = m_display.property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, titleBytes))
        found.title = QString::fromLatin1(*legacy); // ISO 8859-1 by the ICCCM
    return found;
}

bool WindowsX11::activate(quint32 id)
{
    if (id == XCB_WINDOW_NONE || !connect() || m_activeAtom == XCB_ATOM_NONE)
        return false;
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = m_activeAtom;
    event.data.data32[0] = 2; // from a pager: the window manager obeys without second thoughts
    event.data.data32[1] = XCB_CURRENT_TIME;
    const auto cookie = xcb_send_event_checked(m_display.connection(), 0, m_display.root(),
        XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
        reinterpret_cast<const char*>(&event));
    xcb_generic_error_t* error = xcb_request_check(m_display.connection(), cookie);
    const bool sent = !error;
    std::free(error);
    return sent;
}
