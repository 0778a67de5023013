#pragma once

#include <xcb/xcb.h>

#include <QByteArray>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QSocketNotifier;

// A connection of our own to $DISPLAY and its default screen, made on first use and made again
// after it broke, so that a backend works whatever Qt's platform is. The process has one, which
// the X11 backends share; the owner of the backends makes it before them. Lives on the GUI
// thread.
class XcbDisplay {
public:
    using EventHandler = std::function<void(const xcb_generic_event_t&)>;

    XcbDisplay();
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
    // Counts the connections made: a backend that keeps what belongs to one connection (atoms,
    // the events it selected) looks it up again when this changed, whichever backend made the
    // new connection.
    unsigned generation() const { return m_generation; }

    // The atom of a name on the current connection; XCB_ATOM_NONE when it cannot be had.
    unsigned atom(const char* name);
    // A window property's value when it has that type, at most maxBytes of it; nothing for a
    // window gone meanwhile (the error is taken here, not left to the event handlers) or a
    // property that is missing or of another type.
    std::optional<QByteArray> property(
        unsigned window, unsigned property, unsigned type, unsigned maxBytes = 4096);

    // The connection's events, errors of unchecked requests among them, are read in one place
    // and each is handed to every handler, so that no backend takes another's: from the event
    // loop, once a handler is there. Each handler filters what it wants. Gives the handler's id.
    int addEventHandler(EventHandler handler);
    void removeEventHandler(int id);

    // The server time of the last key or button press read here (a hot key's): what a window
    // shown in answer to it gives the window manager as its user time; 0 before any.
    quint32 lastUserTime() const { return m_userTime; }

private:
    void drop();
    void watch();
    // Hands out the events waiting; reads the socket first when it has some.
    void readEvents(bool socketReady);

    xcb_connection_t* m_connection = nullptr;
    unsigned m_root = 0;
    unsigned m_generation = 0;
    quint32 m_userTime = 0;
    std::vector<std::pair<int, EventHandler>> m_handlers;
    int m_lastHandler = 0;
    // Watches the connection's socket while handlers are there.
    std::unique_ptr<QSocketNotifier> m_notifier;
};
