#pragma once

#include "Platform/XcbDisplay.h"

#include <QList>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

// What the X server says of a window, read by the tests on the session's display, and a pointer
// moved there with xdotool. Header only: a test that uses it links xcb.
namespace X11Probe {

// An atom-list property of the window (_NET_WM_STATE, _NET_WM_WINDOW_TYPE…).
inline QList<quint32> atoms(XcbDisplay& display, quint32 window, const char* property)
{
    QList<quint32> values;
    if (const auto bytes = display.property(window, display.atom(property), XCB_ATOM_ATOM)) {
        values.resize(bytes->size() / 4);
        std::memcpy(values.data(), bytes->constData(), size_t(values.size()) * 4);
    }
    return values;
}

// The window manager's _NET_ACTIVE_WINDOW; 0 when none.
inline quint32 activeWindow(XcbDisplay& display)
{
    const auto bytes
        = display.property(display.root(), display.atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    if (!bytes || bytes->size() < 4)
        return 0;
    quint32 window = 0;
    std::memcpy(&window, bytes->constData(), 4);
    return window;
}

// Where the window manager really put a point of the window.
inline QPoint onScreen(XcbDisplay& display, quint32 window, QPoint point)
{
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(display.connection(),
        xcb_translate_coordinates(
            display.connection(), window, display.root(), int16_t(point.x()), int16_t(point.y())),
        nullptr);
    const QPoint global = reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint();
    std::free(reply);
    return global;
}

inline bool viewable(XcbDisplay& display, quint32 window)
{
    xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
        display.connection(), xcb_get_window_attributes(display.connection(), window), nullptr);
    const bool shown = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return shown;
}

// Moves the pointer to the widget's centre, and clicks there when asked; xdotool's status.
inline int pointAt(XcbDisplay& display, QWidget& widget, bool click)
{
    const QPoint at = onScreen(display, quint32(widget.window()->winId()),
        widget.mapTo(widget.window(), widget.rect().center()));
    QStringList arguments { QStringLiteral("mousemove"), QStringLiteral("--sync"),
        QString::number(at.x()), QString::number(at.y()) };
    if (click)
        arguments << QStringLiteral("click") << QStringLiteral("1");
    return QProcess::execute(QStringLiteral("xdotool"), arguments);
}

} // namespace X11Probe
