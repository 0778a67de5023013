#include "Platform/ActiveWindowX11.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include <cstdlib>
#include <cstring>

bool ActiveWindowX11::connect()
{
    if (!m_display.ensure())
        return false;
    // Atoms belong to a connection, which another backend may have made or made again.
    if (m_atomsGeneration != m_display.generation()) {
        m_activeAtom = atom("_NET_ACTIVE_WINDOW");
        m_gtkAtom = atom("_GTK_APPLICATION_ID");
        m_utf8Atom = atom("UTF8_STRING");
        m_atomsGeneration = m_display.generation();
    }
    return true;
}

unsigned ActiveWindowX11::atom(const char* name)
{
    const auto cookie
        = xcb_intern_atom(m_display.connection(), 0, uint16_t(std::strlen(name)), name);
    xcb_generic_error_t* error = nullptr;
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_display.connection(), cookie, &error);
    std::free(error);
    if (!reply)
        return XCB_ATOM_NONE;
    const unsigned value = reply->atom;
    std::free(reply);
    return value;
}

std::optional<QByteArray> ActiveWindowX11::property(
    unsigned window, unsigned property, unsigned type)
{
    if (property == XCB_ATOM_NONE)
        return std::nullopt;
    // Class names and ids are short: 4 KiB is plenty.
    const auto cookie
        = xcb_get_property(m_display.connection(), 0, window, property, type, 0, 1024);
    // Errors are taken here (a window gone meanwhile): left to the event queue, which nobody
    // reads, they would pile up.
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* reply
        = xcb_get_property_reply(m_display.connection(), cookie, &error);
    std::free(error);
    if (!reply)
        return std::nullopt;
    std::optional<QByteArray> bytes;
    if (reply->type == type && reply->format == 8)
        bytes = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
            xcb_get_property_value_length(reply));
    else if (reply->type == type && reply->format == 32
        && xcb_get_property_value_length(reply) >= 4)
        bytes = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), 4);
    std::free(reply);
    return bytes;
}

std::optional<WindowClass> ActiveWindowX11::windowClass()
{
    if (!connect())
        return std::nullopt;
    const auto active = property(m_display.root(), m_activeAtom, XCB_ATOM_WINDOW);
    if (!active || active->size() != 4)
        return std::nullopt;
    xcb_window_t window = 0;
    std::memcpy(&window, active->constData(), sizeof window);
    if (window == XCB_WINDOW_NONE)
        return std::nullopt;
    WindowClass result;
    if (const auto wmClass = property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING)) {
        // Two strings, each ended by a NUL; ISO 8859-1 by the ICCCM.
        const QList<QByteArray> parts = wmClass->split('\0');
        if (!parts.isEmpty())
            result.instance = QString::fromLatin1(parts.value(0));
        result.className = QString::fromLatin1(parts.value(1));
    }
    if (const auto gtk = property(window, m_gtkAtom, m_utf8Atom))
        result.gtkApplicationID = QString::fromUtf8(*gtk);
    if (result.instance.isEmpty() && result.className.isEmpty()
        && result.gtkApplicationID.isEmpty())
        return std::nullopt;
    return result;
}
