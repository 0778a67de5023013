/*
 * Hosts the notch's content in a dark window and decides when that window takes the keyboard.
 * Mouse presses are filtered at the native window, and a left click over a text input asks the
 * platform panel for the keyboard before the input gets the event. The content is kept at the
 * panel's full size through each resize.
 */
#include "Tavio/Shell/NotchPanel.h"

#include "Platform/Panel.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWindow>

NotchPanel::NotchPanel(XcbDisplay& display, QWidget* parent)
    : QWidget(parent)
    , m_panel(new Panel(*this, display))
{
    setObjectName(QStringLiteral("notchPanel"));
    setWindowTitle(QStringLiteral("Tavio"));
    // Dark, whatever the desktop's colours.
    QPalette dark = palette();
    dark.setColor(QPalette::Window, Qt::black);
    dark.setColor(QPalette::Base, QColor(28, 28, 30));
    dark.setColor(QPalette::AlternateBase, QColor(44, 44, 46));
    for (QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        dark.setColor(role, Qt::white);
    dark.setColor(QPalette::Button, QColor(44, 44, 46));
    dark.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 110));
    setPalette(dark);
    // The frame comes later; nothing is shown before.
    resize(0, 0);
}

NotchPanel::~NotchPanel() = default;

void NotchPanel::setContent(QWidget* content)
{
    if (m_content == content)
        return;
    // The panel owns its content: the old view is deleted here, and null just empties the panel.
    // Passing the current view again returns above, or it would be deleted and then used.
    delete m_content;
    m_content = content;
    if (content) {
        content->setParent(this);
        content->setGeometry(rect());
        // Needed because setParent() hides a widget.
        content->show();
    }
}

void NotchPanel::setShape(const QPainterPath& shape)
{
    m_panel->setShape(shape);
}

bool NotchPanel::hasKeyboard() const
{
    return isActiveWindow();
}

void NotchPanel::takeKeyboard()
{
    m_panel->takeKeyboard();
}

void NotchPanel::giveUpKeyboard()
{
    m_panel->giveUpKeyboard();
}

bool NotchPanel::isTextInput(const QWidget* widget)
{
    // Climbs from the clicked widget to its window. A click in a QTextEdit lands on its viewport,
    // so the match comes one parent up. A null widget, from a click on bare panel, gives false.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w)
            || qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
            return true;
        if (const auto* combo = qobject_cast<const QComboBox*>(w); combo && combo->isEditable())
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}

void NotchPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window's events pass here before any widget of the panel sees them.
    if (QWindow* window = windowHandle())
        window->installEventFilter(this);
}

bool NotchPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The event is not consumed, so the same click also places the cursor in the input.
        if (mouse->button() == Qt::LeftButton && !hasKeyboard()
            && isTextInput(childAt(mouse->position().toPoint())))
            takeKeyboard();
    }
    return QWidget::eventFilter(watched, event);
}

void NotchPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_content)
        m_content->setGeometry(rect());
}
