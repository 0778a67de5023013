#pragma once

#include <QObject>
#include <QPainterPath>

class QWidget;
class XcbDisplay;

// Makes a top-level widget a status-level panel: a frameless tool window above the others, on
// every desktop, out of the task bar and the pager, with a translucent background, that takes
// no keyboard until it is let to. On X11 the window manager is told through the EWMH hints,
// written before each mapping; elsewhere only Qt's flags apply. Lives as the widget's child.
class Panel : public QObject {
    Q_OBJECT
public:
    Panel(QWidget& widget, XcbDisplay& display);

    // Lets the window take the keyboard and asks the window manager for it.
    void takeKeyboard();
    // Gives the keyboard back to the window that had it before, and refuses it again from now
    // on: the window is unmapped and mapped again, so that it stays on screen.
    void giveUpKeyboard();
    // Asks the window manager to give the shown window the keyboard in the name of the last
    // key or button press the display read (a hot key's): that time becomes the window's
    // _NET_WM_USER_TIME, so that focus-stealing prevention lets the window in although the
    // toolkit saw no input. The window must accept the keyboard.
    void activateForUserTime();
    // Whether the window may take the keyboard now.
    bool acceptsKeyboard() const { return m_acceptsKeyboard; }

    // The shape of what the window draws, in its own coordinates: without a compositing
    // manager the window is cut to it, since translucent pixels would show black.
    void setShape(const QPainterPath& shape);

    // Whether a compositing manager runs on the display's first screen.
    static bool compositing(XcbDisplay& display);
    // Whether the widget's window is an X11 one (Qt's xcb platform).
    static bool onX11();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window-manager hints of an unmapped window.
    void writeHints();
    // WM_HINTS input: whether the window manager may give the window the keyboard.
    void writeInputHint();
    void writeWindowType();
    void applyShape();

    QWidget& m_widget;
    XcbDisplay& m_display;
    bool m_acceptsKeyboard = false;
    QPainterPath m_shape;
};
