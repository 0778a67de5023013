#include "Platform/XcbDisplay.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <cstring>

XcbDisplay::XcbDisplay() = default;

XcbDisplay::~XcbDisplay()
{
    m_notifier.reset();
    drop();
}

void XcbDisplay::drop()
{
    if (m_notifier) {
        // A handler may be what found the broken connection, from the notifier's own signal:
        // the notifier goes later, deaf from now on.
        m_notifier->setEnabled(false);
        QObject::disconnect(m_notifier.get(), nullptr, nullptr, nullptr);
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
            QObject::disconnect(dispatcher, nullptr, m_notifier.get(), nullptr);
        m_notifier.release()->deleteLater();
    }
    if (m_connection)
        xcb_disconnect(m_connection);
    m_connection = nullptr;
    m_root = 0;
}

bool XcbDisplay::waylandSession()
{
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
}

bool XcbDisplay::ensure()
{
    if (m_connection && !xcb_connection_has_error(m_connection))
        return true;
    drop();
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0) {
        xcb_disconnect(connection);
        return false;
    }
    m_connection = connection;
    m_root = screens.data->root;
    ++m_generation;
    if (!m_handlers.empty())
        watch();
    return true;
}

int XcbDisplay::addEventHandler(EventHandler handler)
{
    m_handlers.emplace_back(++m_lastHandler, std::move(handler));
    if (!m_notifier && m_connection && !xcb_connection_has_error(m_connection))
        watch();
    return m_lastHandler;
}

void XcbDisplay::removeEventHandler(int id)
{
    std::erase_if(m_handlers, [id](const auto& entry) { return entry.first == id; });
}

void XcbDisplay::watch()
{
    m_notifier = std::make_unique<QSocketNotifier>(
        xcb_get_file_descriptor(m_connection), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
        [this] { readEvents(true); });
    // A backend's round trip (a property read) reads the socket too, leaving the events that
    // came with its reply in xcb's queue, where the socket no longer shows them: the queue is
    // emptied each time the loop goes round, whether it may wait or not.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, m_notifier.get(),
            [this] { readEvents(false); });
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, m_notifier.get(),
            [this] { readEvents(false); });
    }
}

void XcbDisplay::readEvents(bool socketReady)
{
    xcb_connection_t* const connection = m_connection;
    const unsigned generation = m_generation;
    if (!connection)
        return;
    while (generation == m_generation && m_connection) {
        xcb_generic_event_t* event
            = socketReady ? xcb_poll_for_event(connection) : xcb_poll_for_queued_event(connection);
        if (!event)
            break;
        const uint8_t type = event->response_type & 0x7F;
        if (type == XCB_KEY_PRESS || type == XCB_BUTTON_PRESS)
            m_userTime = reinterpret_cast<const xcb_key_press_event_t*>(event)->time;
        // A handler may add or remove handlers, or make a new connection: each one still there
        // gets the event.
        std::vector<int> ids;
        for (const auto& entry : m_handlers)
            ids.push_back(entry.first);
        for (int id : ids) {
            const auto found = std::find_if(m_handlers.begin(), m_handlers.end(),
                [id](const auto& entry) { return entry.first == id; });
            if (found != m_handlers.end()) {
                const EventHandler handler = found->second;
                handler(*event);
            }
        }
        std::free(event);
    }
    // A broken connection leaves its socket readable for ever: stop watching it until the next
    // connection.
    if (generation == m_generation && m_connection && xcb_connection_has_error(connection)
        && m_notifier)
        m_notifier->setEnabled(false);
}

unsigned XcbDisplay::atom(const char* name)
{
    const auto cookie = xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name);
    xcb_generic_error_t* error = nullptr;
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_connection, cookie, &error);
    std::free(error);
    if (!reply)
        return XCB_ATOM_NONE;
    const unsigned value = reply->atom;
    std::free(reply);
    return value;
}

std::optional<QByteArray> XcbDisplay::property(
    unsigned window, unsigned property, unsigned type, unsigned maxBytes)
{
    if (property == XCB_ATOM_NONE)
        return std::nullopt;
    const auto cookie
        = xcb_get_property(m_connection, 0, window, property, type, 0, (maxBytes + 3) / 4);
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection, cookie, &error);
    std::free(error);
    if (!reply)
        return std::nullopt;
    std::optional<QByteArray> bytes;
    if (reply->type == type)
        bytes = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
            xcb_get_property_value_length(reply));
    std::free(reply);
    return bytes;
}
