#include "Tavio/Launcher/LauncherPanel.h"

#include "Platform/Panel.h"

#include <QApplication>
#include <QEvent>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

LauncherPanel::LauncherPanel(XcbDisplay& display, QWidget* parent)
    : QWidget(parent)
    , m_panel(new Panel(*this, display))
{
    setObjectName(QStringLiteral("launcherPanel"));
    setWindowTitle(QStringLiteral("Tavio"));
    setFixedSize(panelWidth, panelHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    shapeTo(rect());
}

void LauncherPanel::shapeTo(const QRect& drawn)
{
    // Without a compositor the window's clear parts would show black: the window keeps to the
    // rounded rectangle its view draws, which is shorter than the panel and held at its top.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(drawn), cornerRadius, cornerRadius);
    m_panel->setShape(shape);
}

QRect LauncherPanel::frame(const QRect& screen)
{
    const int x = screen.x() + int(std::lround(screen.width() / 2.0)) - panelWidth / 2;
    const int y = screen.top() + int(std::lround(topShare * screen.height()));
    return { x, y, panelWidth, panelHeight };
}

void LauncherPanel::setContent(QWidget* content)
{
    if (m_content == content)
        return;
    // Later: the view may be the one handling the click that hides the panel.
    if (m_content) {
        m_content->hide();
        layout()->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = content;
    if (content) {
        content->setParent(this);
        content->installEventFilter(this);
        // At the top, so that the header and the field stay put as rows come and go.
        layout()->addWidget(content);
        layout()->setAlignment(content, Qt::AlignTop);
        content->show();
    } else {
        shapeTo(rect());
    }
}

bool LauncherPanel::present()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen && !QGuiApplication::screens().isEmpty())
        screen = QGuiApplication::screens().constFirst();
    if (!screen)
        return false;
    setGeometry(frame(screen->geometry()));
    m_panel->takeKeyboard();
    m_activating = true;
    show();
    if (Panel::onX11())
        raise();
    activateWindow();
    if (QWindow* window = windowHandle())
        window->installEventFilter(this);
    if (windowHandle() && windowHandle()->isExposed()) {
        m_activating = false;
        m_panel->activateForUserTime();
    }
    syncActivation();
    return true;
}

void LauncherPanel::syncActivation()
{
    // Shown again soon after it was hidden, the window is still the toolkit's focus window: the
    // keyboard's loss is told late (on a timer of the xcb platform), and the window manager's
    // focus then changes nothing, so the widgets never learn the panel is active again, and
    // neither the field nor the launcher's keys get the first keys typed.
    if (isVisible() && QGuiApplication::focusWindow() == windowHandle()
        && QApplication::activeWindow() != this)
        QApplication::setActiveWindow(this);
}

bool LauncherPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_content && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        shapeTo(m_content->geometry());
    // Once the window manager has mapped the window, it may give it the keyboard.
    if (m_activating && watched == windowHandle() && event->type() == QEvent::Expose
        && windowHandle()->isExposed()) {
        m_activating = false;
        m_panel->activateForUserTime();
        syncActivation();
    }
    return QWidget::eventFilter(watched, event);
}

bool LauncherPanel::event(QEvent* event)
{
    // Decided once the event loop has gone round, when the window that took the keyboard is
    // known.
    if (event->type() == QEvent::WindowDeactivate && isVisible())
        QTimer::singleShot(0, this, &LauncherPanel::checkResigned);
    if (event->type() == QEvent::Hide)
        m_activating = false;
    return QWidget::event(event);
}

void LauncherPanel::checkResigned()
{
    if (!isVisible() || isActiveWindow())
        return;
    // The filter menu, a grab of ours, or a window of ours over the panel (the date picker).
    if (QApplication::activePopupWidget() || QWidget::mouseGrabber() || QWidget::keyboardGrabber())
        return;
    for (QWidget* window = QApplication::activeWindow(); window; window = window->parentWidget())
        if (window == this)
            return;
    Q_EMIT resigned();
}
