/*
 * Reads window state from X properties and asks the window manager for changes by client messages
 * to the root window. Each public method passes through connect() before it touches the display;
 * extents() and sendToRoot() do no such check and count on their caller having done it. extents()
 * ties frame() to setFrame(): one adds the decorations, the other takes them off, so a frame that
 * was read can be given back unchanged while the decorations stay the same.
 */
#include "Platform/WindowsX11.h"

#include <QGuiApplication>
#include <QScreen>

#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
// Titles are short: 16 KiB is plenty.
constexpr unsigned titleBytes = 16384;
// EWMH: the request comes from a pager, which the window manager obeys without second thoughts.
constexpr quint32 fromPager = 2;
constexpr quint32 stateRemove = 0;
// _NET_MOVERESIZE_WINDOW: x, y, width and height given, StaticGravity (the client's own place).
constexpr quint32 staticGravity = 10;
constexpr quint32 allFourGiven = (1u << 8) | (1u << 9) | (1u << 10) | (1u << 11);

// Qt's screens are in device-independent pixels scaled about each screen's origin; windows are
// in the display's pixels.
QRect nativeRect(const QRect& rect, const QScreen& screen)
{
    // With a ratio of 2 and an origin of (1920, 0), a rect at (1920, 30) of 1920x1050 becomes
    // (1920, 60) of 3840x2100: the origin itself is not scaled, only the distance from it.
    const qreal ratio = screen.devicePixelRatio();
    const QPoint origin = screen.geometry().topLeft();
    const QPoint from = origin + (rect.topLeft() - origin) * ratio;
    return { from,
        QSize(int(std::lround(rect.width() * ratio)), int(std::lround(rect.height() * ratio))) };
}

} // namespace

bool WindowsX11::connect()
{
    if (XcbDisplay::waylandSession() || !m_display.ensure())
        return false;
    // Atom numbers belong to the X server that gave them, so they are looked up again once the
    // display's generation differs from the one they were read under.
    if (m_atomsGeneration != m_display.generation()) {
        m_activeAtom = m_display.atom("_NET_ACTIVE_WINDOW");
        m_nameAtom = m_display.atom("_NET_WM_NAME");
        m_utf8Atom = m_display.atom("UTF8_STRING");
        m_pidAtom = m_display.atom("_NET_WM_PID");
        m_extentsAtom = m_display.atom("_NET_FRAME_EXTENTS");
        m_stateAtom = m_display.atom("_NET_WM_STATE");
        m_maximizedVertAtom = m_display.atom("_NET_WM_STATE_MAXIMIZED_VERT");
        m_maximizedHorzAtom = m_display.atom("_NET_WM_STATE_MAXIMIZED_HORZ");
        m_moveResizeAtom = m_display.atom("_NET_MOVERESIZE_WINDOW");
        m_atomsGeneration = m_display.generation();
    }
    return true;
}

bool WindowsX11::available()
{
    return connect();
}

std::optional<FocusedWindow> WindowsX11::focused()
{
    if (!connect())
        return std::nullopt;
    const auto active = m_display.property(m_display.root(), m_activeAtom, XCB_ATOM_WINDOW);
    if (!active || active->size() < 4)
        return std::nullopt;
    xcb_window_t window = 0;
    // The property arrives as raw bytes; copying them out avoids reading an integer through a
    // pointer that may not be aligned for it.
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
    if (const auto pid = m_display.property(window, m_pidAtom, XCB_ATOM_CARDINAL, 4);
        pid && pid->size() >= 4) {
        quint32 value = 0;
        std::memcpy(&value, pid->constData(), sizeof value);
        found.pid = value;
    }
    return found;
}

bool WindowsX11::sendToRoot(quint32 id, unsigned type, const quint32 (&data)[5])
{
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = type;
    std::memcpy(event.data.data32, data, sizeof data);
    // The checked send followed by xcb_request_check waits for the server's verdict. True means
    // that the server accepted the event, not that the window manager acted on it.
    const auto cookie = xcb_send_event_checked(m_display.connection(), 0, m_display.root(),
        XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
        reinterpret_cast<const char*>(&event));
    xcb_generic_error_t* error = xcb_request_check(m_display.connection(), cookie);
    const bool sent = !error;
    std::free(error);
    return sent;
}

bool WindowsX11::activate(quint32 id)
{
    if (id == XCB_WINDOW_NONE || !connect() || m_activeAtom == XCB_ATOM_NONE)
        return false;
    return sendToRoot(id, m_activeAtom, { fromPager, XCB_CURRENT_TIME, 0, 0, 0 });
}

WindowsX11::Extents WindowsX11::extents(quint32 id)
{
    const auto value = m_display.property(id, m_extentsAtom, XCB_ATOM_CARDINAL, 16);
    if (!value || value->size() < 16)
        return {};
    quint32 sides[4] = {};
    std::memcpy(sides, value->constData(), sizeof sides);
    // A window manager's extents are a few dozen pixels; anything else is not believed.
    for (const quint32 side : sides)
        if (side > 4096)
            return {};
    // The property lists left, right, top, bottom, which is also the field order of Extents;
    // reordering the fields would silently swap sides.
    return { int(sides[0]), int(sides[1]), int(sides[2]), int(sides[3]) };
}

std::optional<QRect> WindowsX11::frame(quint32 id)
{
    if (id == XCB_WINDOW_NONE || !connect())
        return std::nullopt;
    xcb_connection_t* connection = m_display.connection();
    // Both requests go out before either reply is awaited, so they share one round trip.
    const auto geometryCookie = xcb_get_geometry(connection, id);
    const auto placeCookie = xcb_translate_coordinates(connection, id, m_display.root(), 0, 0);
    xcb_generic_error_t* error = nullptr;
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, geometryCookie, &error);
    std::free(error);
    error = nullptr;
    xcb_translate_coordinates_reply_t* place
        = xcb_translate_coordinates_reply(connection, placeCookie, &error);
    std::free(error);
    std::optional<QRect> found;
    // A window destroyed in between leaves a reply null, and the result stays empty; the frees
    // below accept null. For a client at (105, 130) of 800x600 with extents 5, 5, 30, 5, the frame
    // is (100, 100) of 810x635.
    if (geometry && place) {
        const Extents around = extents(id);
        found = QRect(place->dst_x - around.left, place->dst_y - around.top,
            geometry->width + around.left + around.right,
            geometry->height + around.top + around.bottom);
    }
    std::free(geometry);
    std::free(place);
    return found;
}

bool WindowsX11::maximized(quint32 id)
{
    if (id == XCB_WINDOW_NONE || !connect())
        return false;
    const auto states = m_display.property(id, m_stateAtom, XCB_ATOM_ATOM);
    if (!states)
        return false;
    const qsizetype count = states->size() / qsizetype(sizeof(quint32));
    for (qsizetype i = 0; i < count; ++i) {
        quint32 state = 0;
        std::memcpy(&state, states->constData() + i * sizeof state, sizeof state);
        // An atom that was not obtained is 0, so a zero entry in the list must not count as a
        // match.
        if (state != XCB_ATOM_NONE
            && (state == m_maximizedVertAtom || state == m_maximizedHorzAtom))
            return true;
    }
    return false;
}

bool WindowsX11::unmaximize(quint32 id)
{
    if (id == XCB_WINDOW_NONE || !connect() || m_stateAtom == XCB_ATOM_NONE)
        return false;
    // One message carries both states, so the two directions are dropped together.
    return sendToRoot(
        id, m_stateAtom, { stateRemove, m_maximizedVertAtom, m_maximizedHorzAtom, fromPager, 0 });
}

bool WindowsX11::setFrame(quint32 id, const QRect& frame)
{
    if (id == XCB_WINDOW_NONE || !connect() || m_moveResizeAtom == XCB_ATOM_NONE)
        return false;
    // The request names the window itself: the frame less the decorations around it.
    const Extents around = extents(id);
    const int width = frame.width() - around.left - around.right;
    const int height = frame.height() - around.top - around.bottom;
    // A frame 8 wide with 5 of decoration on each side leaves -2, which the unsigned cast below
    // would turn into a huge width.
    if (width <= 0 || height <= 0)
        return false;
    // The first word is 10 | 0xF00 | 0x2000 = 0x2F0A. A negative position keeps its bit pattern
    // through quint32.
    return sendToRoot(id, m_moveResizeAtom,
        { staticGravity | allFourGiven | (fromPager << 12), quint32(frame.x() + around.left),
            quint32(frame.y() + around.top), quint32(width), quint32(height) });
}

QList<ScreenArea> WindowsX11::screens()
{
    // QScreen needs a QGuiApplication; under a plain QCoreApplication, or none, the list is empty.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || !connect())
        return {};
    QList<QScreen*> screens = QGuiApplication::screens();
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        // Taken out before being put in front, so that the primary screen is not listed twice.
        screens.removeAll(primary);
        screens.prepend(primary);
    }
    QList<ScreenArea> areas;
    for (const QScreen* screen : std::as_const(screens))
        areas.append({ nativeRect(screen->geometry(), *screen),
            nativeRect(screen->availableGeometry(), *screen) });
    return areas;
}
