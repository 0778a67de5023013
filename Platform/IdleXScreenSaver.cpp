#include "Platform/IdleXScreenSaver.h"

#include <QByteArray>
#include <QtGlobal>

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <cstdlib>

bool IdleXScreenSaver::connect()
{
    if (!m_display.ensure())
        return false;
    const xcb_query_extension_reply_t* extension
        = xcb_get_extension_data(m_display.connection(), &xcb_screensaver_id);
    return extension && extension->present;
}

std::optional<double> IdleXScreenSaver::secondsSinceLastInput()
{
    if (!connect())
        return {};
    const auto cookie = xcb_screensaver_query_info(m_display.connection(), m_display.root());
    xcb_screensaver_query_info_reply_t* reply
        = xcb_screensaver_query_info_reply(m_display.connection(), cookie, nullptr);
    if (!reply)
        return {};
    const double seconds = reply->ms_since_user_input / 1000.0;
    std::free(reply);
    return seconds;
}
