#include "Platform/Panel.h"

#include "Platform/XcbDisplay.h"

#include <QEvent>
#include <QGuiApplication>
#include <QRegion>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// WM_HINTS (ICCCM 4.1.2.4): nine 32-bit fields, the input flag first.
constexpr uint32_t inputHintFlag = 1;
constexpr int wmHintsFields = 9;

// On every desktop (EWMH _NET_WM_DESKTOP).
constexpr uint32_t allDesktops = 0xFFFFFFFF;

const char* const panelStates[] = { "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY",
    "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER" };

// Waits until the server has handled what this connection sent: Qt maps the window on a
// connection of its own, after the hints.
void sync(xcb_connection_t* connection)
{
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

} // namespace

Panel::Panel(QWidget& widget, XcbDisplay& display)
    : QObject(&widget)
    , m_widget(widget)
    , m_display(display)
{
    widget.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
        | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
    widget.setAttribute(Qt::WA_TranslucentBackground);
    widget.setAttribute(Qt::WA_ShowWithoutActivating);
    widget.installEventFilter(this);
}

bool Panel::onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

bool Panel::compositing(XcbDisplay& display)
{
    if (!display.ensure())
        return false;
    const unsigned selection = display.atom("_NET_WM_CM_S0");
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_connection_t* connection = display.connection();
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool owned = reply && reply->owner != XCB_NONE;
    std::free(reply);
    return owned;
}

bool Panel::eventFilter(QObject* watched, QEvent* event)
{
    // The show event comes before the window is mapped: the window manager reads the hints
    // when it maps the window, and drops _NET_WM_STATE each time it is withdrawn.
    if (watched == &m_widget && event->type() == QEvent::Show) {
        writeHints();
        applyShape();
    }
    return QObject::eventFilter(watched, event);
}

void Panel::writeHints()
{
    if (!onX11() || !m_widget.windowHandle() || !m_display.ensure())
        return;
    xcb_connection_t* connection = m_display.connection();
    const xcb_window_t window = xcb_window_t(m_widget.windowHandle()->winId());
    const unsigned stateAtom = m_display.atom("_NET_WM_STATE");

    // Qt merges its own states into what it finds there when it maps the window.
    std::vector<uint32_t> states;
    if (const auto present = m_display.property(window, stateAtom, XCB_ATOM_ATOM)) {
        states.resize(size_t(present->size()) / sizeof(uint32_t));
        std::memcpy(states.data(), present->constData(), states.size() * sizeof(uint32_t));
    }
    for (const char* name : panelStates) {
        const uint32_t atom = m_display.atom(name);
        if (atom != XCB_ATOM_NONE && std::find(states.begin(), states.end(), atom) == states.end())
            states.push_back(atom);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, stateAtom, XCB_ATOM_ATOM, 32,
        uint32_t(states.size()), states.data());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window,
        m_display.atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    writeWindowType();
    writeInputHint();
    sync(connection);
}

void Panel::writeWindowType()
{
    if (!onX11() || !m_widget.windowHandle() || !m_display.ensure())
        return;
    // A dock: kept above the other windows, on every desktop, and never focused by a click.
    const uint32_t dock = m_display.atom("_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(m_display.connection(), XCB_PROP_MODE_REPLACE,
        xcb_window_t(m_widget.windowHandle()->winId()), m_display.atom("_NET_WM_WINDOW_TYPE"),
        XCB_ATOM_ATOM, 32, 1, &dock);
    xcb_flush(m_display.connection());
}

void Panel::writeInputHint()
{
    if (!onX11() || !m_widget.windowHandle() || !m_display.ensure())
        return;
    const xcb_window_t window = xcb_window_t(m_widget.windowHandle()->winId());
    uint32_t hints[wmHintsFields] = {};
    if (const auto present = m_display.property(window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS))
        std::memcpy(
            hints, present->constData(), std::min<size_t>(size_t(present->size()), sizeof hints));
    hints[0] |= inputHintFlag;
    hints[1] = m_acceptsKeyboard ? 1 : 0;
    xcb_change_property(m_display.connection(), XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS,
        XCB_ATOM_WM_HINTS, 32, wmHintsFields, hints);
    xcb_flush(m_display.connection());
}

void Panel::takeKeyboard()
{
    if (!m_acceptsKeyboard) {
        m_acceptsKeyboard = true;
        const Qt::WindowFlags flags = m_widget.windowFlags() & ~Qt::WindowDoesNotAcceptFocus;
        // Tells the window system without re-creating the window, which would hide it.
        m_widget.overrideWindowFlags(flags);
        if (QWindow* window = m_widget.windowHandle()) {
            window->setFlags(flags);
            // Qt writes its own window type again with the flags.
            writeWindowType();
            writeInputHint();
        }
    }
    m_widget.activateWindow();
}

void Panel::activateForUserTime()
{
    if (!onX11() || !m_widget.windowHandle() || !m_display.ensure())
        return;
    xcb_connection_t* connection = m_display.connection();
    const xcb_window_t window = xcb_window_t(m_widget.windowHandle()->winId());
    const uint32_t time = m_display.lastUserTime();
    if (time != XCB_CURRENT_TIME) {
        const unsigned userTime = m_display.atom("_NET_WM_USER_TIME");
        xcb_change_property(
            connection, XCB_PROP_MODE_REPLACE, window, userTime, XCB_ATOM_CARDINAL, 32, 1, &time);
        // Qt may keep the user time on a window of its own (_NET_WM_USER_TIME_WINDOW).
        if (const auto other = m_display.property(
                window, m_display.atom("_NET_WM_USER_TIME_WINDOW"), XCB_ATOM_WINDOW);
            other && other->size() >= 4) {
            uint32_t timeWindow = 0;
            std::memcpy(&timeWindow, other->constData(), sizeof timeWindow);
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, timeWindow, userTime,
                XCB_ATOM_CARDINAL, 32, 1, &time);
        }
    }
    // EWMH _NET_ACTIVE_WINDOW: source 1, an application, at the time of the user's request.
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = m_display.atom("_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 1;
    message.data.data32[1] = time;
    xcb_send_event(connection, 0, m_display.root(),
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

void Panel::giveUpKeyboard()
{
    const bool active = m_widget.isActiveWindow();
    if (m_acceptsKeyboard) {
        m_acceptsKeyboard = false;
        const Qt::WindowFlags flags = m_widget.windowFlags() | Qt::WindowDoesNotAcceptFocus;
        m_widget.overrideWindowFlags(flags);
        if (QWindow* window = m_widget.windowHandle()) {
            window->setFlags(flags);
            // Qt writes its own window type again with the flags.
            writeWindowType();
            writeInputHint();
        }
    }
    // Withdrawn, the window loses the keyboard to the one the window manager picks, the one
    // that had it before; mapped again, it stays on screen without taking it back.
    if (active && m_widget.isVisible()) {
        m_widget.hide();
        m_widget.show();
        m_widget.raise();
    }
}

void Panel::setShape(const QPainterPath& shape)
{
    m_shape = shape;
    applyShape();
}

void Panel::applyShape()
{
    if (m_shape.isEmpty() || !onX11() || compositing(m_display)) {
        if (!m_widget.mask().isEmpty())
            m_widget.clearMask();
        return;
    }
    m_widget.setMask(QRegion(m_shape.toFillPolygon().toPolygon(), Qt::WindingFill));
}
