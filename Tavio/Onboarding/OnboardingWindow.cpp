/*
 * Holds one replaceable content widget in a fixed-size frameless window and supplies what a title
 * bar would give: dragging and centring. setContent() lets the previous content go through
 * dropContent() before it fills the constructor's margin-less layout. A left press either hands
 * the move to the window manager or records an offset that the move and release handlers share.
 * Each showing decides afresh whether the window is cut to the rounded outline.
 */
#include "Tavio/Onboarding/OnboardingWindow.h"

#include "Platform/Panel.h"
#include "Tavio/Onboarding/OnboardingView.h"
#include "Tavio/Settings/SettingsRows.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

using namespace Qt::StringLiterals;

OnboardingWindow::OnboardingWindow(XcbDisplay* display, QWidget* parent)
    : QWidget(parent,
        Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
            | Qt::NoDropShadowWindowHint)
    , m_display(display)
{
    setObjectName(u"onboardingWindow"_s);
    setWindowTitle(u"Bienvenue dans Tavio"_s);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(OnboardingView::width, OnboardingView::height);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The settings' check boxes and wheel guard, on the window's own colours.
    SettingsStyle::applyControls(this);
}

void OnboardingWindow::setContent(QWidget* content)
{
    dropContent();
    m_content = content;
    if (!content)
        return;
    content->setParent(this);
    layout()->addWidget(content);
    content->show();
}

void OnboardingWindow::dropContent()
{
    if (!m_content)
        return;
    QWidget* old = m_content;
    // Cleared before the widget goes, so content() already answers null while the old one waits
    // for its deferred deletion.
    m_content = nullptr;
    layout()->removeWidget(old);
    old->hide();
    // It may be the one whose key or button asked for this.
    old->deleteLater();
}

void OnboardingWindow::centre()
{
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = geometry();
    // In a free area of 1920 × 1080 starting at 0,0, the 460 × 520 window lands at 730,280.
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void OnboardingWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // The window manager moves it where it can, else the window follows the pointer itself.
    if (windowHandle() && windowHandle()->startSystemMove()) {
        m_grab.reset();
        return;
    }
    // The offset from the window's corner to the pointer: a press at 500,300 on a window at
    // 400,250 keeps 100,50, and a pointer at 510,300 then puts the window at 410,250.
    m_grab = event->globalPosition().toPoint() - pos();
}

void OnboardingWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (m_grab && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - *m_grab);
    else
        QWidget::mouseMoveEvent(event);
}

void OnboardingWindow::mouseReleaseEvent(QMouseEvent* event)
{
    m_grab.reset();
    QWidget::mouseReleaseEvent(event);
}

void OnboardingWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    applyShape();
}

void OnboardingWindow::applyShape()
{
    // Without a compositing manager the translucent corners would show black.
    if (!m_display || !Panel::onX11() || Panel::compositing(*m_display)) {
        clearMask();
        return;
    }
    const QPainterPath outline = OnboardingView::outline(QSizeF(size()));
    setMask(QRegion(outline.toFillPolygon().toPolygon(), Qt::WindingFill));
}
