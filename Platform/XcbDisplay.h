#pragma once

struct xcb_connection_t;

// A connection of our own to $DISPLAY and its default screen, made on first use and made again
// after it broke, so that a backend works whatever Qt's platform is. The process has one, which
// the X11 backends share; the owner of the backends makes it before them.
class XcbDisplay {
public:
    XcbDisplay() = default;
    ~XcbDisplay();
    XcbDisplay(const XcbDisplay&) = delete;
    XcbDisplay& operator=(const XcbDisplay&) = delete;

    // Whether a working connection is there, connecting first when needed.
    bool ensure();
    // Whether the session is a Wayland one: an X connection there reaches only the X clients
    // of XWayland, not the focused window nor the screen.
    static bool waylandSession();
    xcb_connection_t* connection() const { return m_connection; }
    unsigned root() const { return m_root; }
    // Counts the connections made: a backend that keeps what belongs to one connection (atoms)
    // looks it up again when this changed, whichever backend made the new connection.
    unsigned generation() const { return m_generation; }

private:
    void drop();

    xcb_connection_t* m_connection = nullptr;
    unsigned m_root = 0;
    unsigned m_generation = 0;
};
