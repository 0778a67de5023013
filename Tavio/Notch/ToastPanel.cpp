/*
 * Hosts one content widget, kept at the window's full size, and leaves the window's platform
 * behaviour and shape to the Panel helper.
 */
#include "Tavio/Notch/ToastPanel.h"

#include "Platform/Panel.h"

ToastPanel::ToastPanel(XcbDisplay& display, QWidget* parent)
    : QWidget(parent)
    , m_panel(new Panel(*this, display))
    , m_masked(Panel::onX11() && !Panel::compositing(display))
{
    setObjectName(QStringLiteral("toastPanel"));
    setWindowTitle(QStringLiteral("Tavio"));
    // The controller places it before it is shown.
    resize(0, 0);
}

ToastPanel::~ToastPanel() = default;

void ToastPanel::setContent(QWidget* content)
{
    // Null only makes the panel forget its content: the widget stays a child but is no longer
    // resized.
    m_content = content;
    if (!content)
        return;
    content->setParent(this);
    content->setGeometry(rect());
    content->show();
}

void ToastPanel::setShape(const QPainterPath& shape)
{
    m_panel->setShape(shape);
}

void ToastPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_content)
        m_content->setGeometry(rect());
}
