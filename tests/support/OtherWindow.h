#pragma once

#include <QByteArray>
#include <QPoint>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

// A top-level window of another client, on its own connection to $DISPLAY, with the class and
// GTK id given, that the window manager can be asked to focus. Header only: a test that uses it
// links xcb.
class OtherWindow {
public:
    OtherWindow(const QByteArray& wmClass, const QByteArray& gtkID = {})
    {
        m_connection = xcb_connect(nullptr, nullptr);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_root = screen->root;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root, 10, 10, 200, 100, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_CLASS,
            XCB_ATOM_STRING, 8, uint32_t(wmClass.size()), wmClass.constData());
        if (!gtkID.isEmpty())
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window,
                atom("_GTK_APPLICATION_ID"), atom("UTF8_STRING"), 8, uint32_t(gtkID.size()),
                gtkID.constData());
        xcb_map_window(m_connection, m_window);
        xcb_flush(m_connection);
    }
    ~OtherWindow() { xcb_disconnect(m_connection); }
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;

    xcb_window_t id() const { return m_window; }

    // The title as EWMH says it (UTF-8), or only as the older WM_NAME (ISO 8859-1).
    void setTitle(const QByteArray& utf8)
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, atom("_NET_WM_NAME"),
            atom("UTF8_STRING"), 8, uint32_t(utf8.size()), utf8.constData());
        xcb_flush(m_connection);
    }
    void setLegacyTitle(const QByteArray& latin1)
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NAME,
            XCB_ATOM_STRING, 8, uint32_t(latin1.size()), latin1.constData());
        xcb_flush(m_connection);
    }

    // The process the window says it belongs to (_NET_WM_PID).
    void setPid(quint32 pid)
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, atom("_NET_WM_PID"),
            XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_flush(m_connection);
    }

    // EWMH: a pager's request to activate the window. A window manager ignores it for a window
    // it has not taken over yet, so it waits for that first (WM_STATE, at most 20 s: a loaded
    // machine can take seconds).
    void activate()
    {
        waitManaged();
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = m_window;
        event.type = atom("_NET_ACTIVE_WINDOW");
        event.data.data32[0] = 2;
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_connection, 0, m_root,
            XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
            reinterpret_cast<const char*>(&event));
        xcb_flush(m_connection);
    }

    // EWMH: a pager's request to maximise the window both ways, once it is managed.
    void maximize()
    {
        waitManaged();
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = m_window;
        event.type = atom("_NET_WM_STATE");
        event.data.data32[0] = 1; // add
        event.data.data32[1] = atom("_NET_WM_STATE_MAXIMIZED_VERT");
        event.data.data32[2] = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
        event.data.data32[3] = 2;
        xcb_send_event(m_connection, 0, m_root,
            XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
            reinterpret_cast<const char*>(&event));
        xcb_flush(m_connection);
    }
    // Whether the window manager says the window is maximised either way.
    bool maximized()
    {
        const xcb_atom_t vertical = atom("_NET_WM_STATE_MAXIMIZED_VERT");
        const xcb_atom_t horizontal = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
        auto* reply = xcb_get_property_reply(m_connection,
            xcb_get_property(
                m_connection, 0, m_window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 32),
            nullptr);
        bool found = false;
        if (reply) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
            for (int i = 0; i < count; ++i)
                found = found || atoms[i] == vertical || atoms[i] == horizontal;
            std::free(reply);
        }
        return found;
    }
    // The window's own top left corner on the root window, inside the decorations.
    QPoint position()
    {
        auto* reply = xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, m_window, m_root, 0, 0), nullptr);
        const QPoint found = reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint();
        std::free(reply);
        return found;
    }

private:
    void waitManaged()
    {
        const xcb_atom_t wmState = atom("WM_STATE");
        for (int i = 0; i < 400; ++i) {
            auto* reply = xcb_get_property_reply(m_connection,
                xcb_get_property(m_connection, 0, m_window, wmState, XCB_ATOM_ANY, 0, 2), nullptr);
            const bool managed = reply && reply->type != XCB_ATOM_NONE;
            std::free(reply);
            if (managed)
                return;
            struct timespec pause {
                0, 50 * 1000 * 1000
            };
            nanosleep(&pause, nullptr);
        }
    }

    xcb_atom_t atom(const char* name)
    {
        auto* reply = xcb_intern_atom_reply(m_connection,
            xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    xcb_window_t m_window;
};
