#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

class Panel;
class XcbDisplay;

// The launcher's window: a frameless panel above the others on every desktop, out of the task
// bar, that takes the keyboard when shown, so that the query field takes typing while another
// application stays in front. It gives up when another window takes the keyboard; its own popups
// and grabs do not count.
class LauncherPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 720;
    static constexpr int panelHeight = 520;
    // Of the screen's height, between its top and the panel's.
    static constexpr double topShare = 0.18;
    // Of the view's outline: the window is cut to it without a compositing manager.
    static constexpr double cornerRadius = 18;

    // The display must outlive the panel.
    explicit LauncherPanel(XcbDisplay& display, QWidget* parent = nullptr);

    // Centred on the screen, its top edge 18 % of the screen's height below the screen's.
    static QRect frame(const QRect& screen);

    // Puts a view in the panel in place of the one there, which goes once the event loop turns;
    // none empties it.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

    // Shows the panel on the main screen, else the first, and asks for the keyboard; false,
    // showing nothing, without a screen.
    bool present();

Q_SIGNALS:
    // Another window took the keyboard.
    void resigned();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void shapeTo(const QRect& drawn);
    void checkResigned();
    void syncActivation();

    Panel* m_panel;
    QPointer<QWidget> m_content;
    // Set by present until the window manager has mapped the window.
    bool m_activating = false;
};
