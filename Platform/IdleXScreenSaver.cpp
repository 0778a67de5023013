#include "Platform/IdleXScreenSaver.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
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

namespace {

// The session's screen saver service, where X tells nothing (Wayland, or no extension): the
// idle time in milliseconds. A desktop without the service answers at once that it has none.
std::optional<double> screenSaverIdle()
{
    QDBusMessage call
        = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
            QStringLiteral("/org/freedesktop/ScreenSaver"),
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("GetSessionIdleTime"));
    const QDBusReply<uint> reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 250);
    if (!reply.isValid())
        return {};
    return reply.value() / 1000.0;
}

} // namespace

std::optional<double> IdleXScreenSaver::secondsSinceLastInput()
{
    if (XcbDisplay::waylandSession() || !connect())
        return screenSaverIdle();
    const auto cookie = xcb_screensaver_query_info(m_display.connection(), m_display.root());
    xcb_screensaver_query_info_reply_t* reply
        = xcb_screensaver_query_info_reply(m_display.connection(), cookie, nullptr);
    if (!reply)
        return screenSaverIdle();
    const double seconds = reply->ms_since_user_input / 1000.0;
    std::free(reply);
    return seconds;
}
