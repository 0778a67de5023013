#include "Platform/IdleXScreenSaver.h"

#include <QByteArray>
#include <QtGlobal>

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <cstdlib>

IdleXScreenSaver::IdleXScreenSaver() = default;

IdleXScreenSaver::~IdleXScreenSaver()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool IdleXScreenSaver::connect()
{
    if (m_connection && !xcb_connection_has_error(m_connection))
        return true;
    if (m_connection) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_screensaver_id);
    if (!extension || !extension->present) {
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
    return true;
}

std::optional<double> IdleXScreenSaver::secondsSinceLastInput()
{
    if (!connect())
        return {};
    const auto cookie = xcb_screensaver_query_info(m_connection, m_root);
    xcb_screensaver_query_info_reply_t* reply = xcb_screensaver_query_info_reply(m_connection, cookie, nullptr);
    if (!reply)
        return {};
    const double seconds = reply->ms_since_user_input / 1000.0;
    std::free(reply);
    return seconds;
}
