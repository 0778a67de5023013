#include "Platform/ActiveWindowX11.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include <cstdlib>
#include <cstring>

ActiveWindowX11::~ActiveWindowX11()
{
    if (m_handler)
        m_display.removeEventHandler(m_handler);
}

bool ActiveWindowX11::connect()
{
    if (!m_display.ensure())
        return false;
    // Atoms belong to a connection, which another backend may have made or made again.
    if (m_atomsGeneration != m_display.generation()) {
        m_activeAtom = m_display.atom("_NET_ACTIVE_WINDOW");
        m_gtkAtom = m_display.atom("_GTK_APPLICATION_ID");
        m_utf8Atom = m_display.atom("UTF8_STRING");
        m_pidAtom = m_display.atom("_NET_WM_PID");
        m_atomsGeneration = m_display.generation();
        // So do the events selected on the root window.
        if (m_onChange)
            selectRootChanges();
    }
    return true;
}

std::optional<unsigned> ActiveWindowX11::activeWindow()
{
    const auto active = m_display.property(m_display.root(), m_activeAtom, XCB_ATOM_WINDOW);
    if (!active || active->size() < 4)
        return std::nullopt;
    xcb_window_t window = 0;
    std::memcpy(&window, active->constData(), sizeof window);
    return window;
}

std::optional<WindowClass> ActiveWindowX11::windowClass()
{
    if (!connect())
        return std::nullopt;
    const std::optional<unsigned> window = activeWindow();
    if (!window || *window == XCB_WINDOW_NONE)
        return std::nullopt;
    return classOf(*window);
}

std::optional<WindowClass> ActiveWindowX11::classOf(unsigned window)
{
    WindowClass result;
    if (const auto wmClass = m_display.property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING)) {
        // Two strings, each ended by a NUL; ISO 8859-1 by the ICCCM.
        const QList<QByteArray> parts = wmClass->split('\0');
        if (!parts.isEmpty())
            result.instance = QString::fromLatin1(parts.value(0));
        result.className = QString::fromLatin1(parts.value(1));
    }
    if (const auto gtk = m_display.property(window, m_gtkAtom, m_utf8Atom))
        result.gtkApplicationID = QString::fromUtf8(*gtk);
    if (const auto pid = m_display.property(window, m_pidAtom, XCB_ATOM_CARDINAL);
        pid && pid->size() >= 4)
        std::memcpy(&result.pid, pid->constData(), sizeof result.pid);
    if (result.instance.isEmpty() && result.className.isEmpty() && result.gtkApplicationID.isEmpty()
        && result.pid == 0)
        return std::nullopt;
    return result;
}

void ActiveWindowX11::watch(std::function<void()> onChange)
{
    m_onChange = std::move(onChange);
    if (!m_handler)
        m_handler = m_display.addEventHandler(
            [this](const xcb_generic_event_t& event) { onEvent(event); });
    if (connect())
        selectRootChanges();
}

void ActiveWindowX11::selectRootChanges()
{
    xcb_connection_t* const connection = m_display.connection();
    // Adds to what this connection already selects on the root window, which another backend
    // may need.
    uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, m_display.root()), nullptr);
    if (attributes) {
        mask |= attributes->your_event_mask;
        std::free(attributes);
    }
    xcb_change_window_attributes(connection, m_display.root(), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    m_lastActive = activeWindow().value_or(XCB_WINDOW_NONE);
    m_lastClass = m_lastActive == XCB_WINDOW_NONE ? std::nullopt : classOf(m_lastActive);
}

void ActiveWindowX11::onEvent(const xcb_generic_event_t& event)
{
    // The high bit marks an event sent by a client rather than the server.
    if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return;
    const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
    if (notify.window != m_display.root() || notify.atom != m_activeAtom
        || m_atomsGeneration != m_display.generation())
        return;
    // Window managers pass through no window between two (openbox does), and write the same
    // window again: neither is a change of the front window. The server gives a gone window's
    // id to the next window a client makes, so the same id with another class is another window.
    const unsigned active = activeWindow().value_or(XCB_WINDOW_NONE);
    if (active == XCB_WINDOW_NONE)
        return;
    std::optional<WindowClass> owner = classOf(active);
    if (active == m_lastActive && owner == m_lastClass)
        return;
    m_lastActive = active;
    m_lastClass = std::move(owner);
    if (m_onChange)
        m_onChange();
}
