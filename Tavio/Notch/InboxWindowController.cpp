/*
 * Builds one top-level inbox window on demand and reuses it while it is open. show() creates the
 * window and its two sections only when m_window is null, then raises and activates it either way.
 * Closing deletes the widget, which clears the guarded pointer, so the next call builds again.
 */
#include "Tavio/Notch/InboxWindowController.h"

#include "Tavio/Notch/NotificationsSection.h"
#include "Tavio/Notch/RemindersSection.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

InboxWindowController::InboxWindowController(QObject* parent)
    : QObject(parent)
{
}

InboxWindowController::~InboxWindowController()
{
    // The window has no parent, so nothing else would delete it with the controller. Deleting null
    // does nothing.
    delete m_window;
}

void InboxWindowController::show(Assistant& assistant, Clock& clock)
{
    // The sections stay bound to the assistant and clock of the call that built them; while the
    // window is open, later arguments go unused.
    if (!m_window) {
        auto* window = new QWidget(nullptr, Qt::Window);
        window->setObjectName(u"inboxWindow"_s);
        window->setWindowTitle(u"Notifications"_s);
        // Closing deletes it: the next show builds fresh content.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->resize(width, height);
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, Qt::black);
        palette.setColor(QPalette::WindowText, QColor(255, 255, 255, 245));
        palette.setColor(QPalette::Base, Qt::black);
        palette.setColor(QPalette::Text, QColor(255, 255, 255, 245));
        window->setPalette(palette);
        window->setAutoFillBackground(true);
        auto* column = new QVBoxLayout(window);
        // The title bar is the window manager's here, not drawn over the content.
        column->setContentsMargins(20, 18, 20, 18);
        column->setSpacing(18);
        column->addWidget(new NotificationsSection(assistant, clock, window), 1);
        column->addWidget(new RemindersSection(assistant, clock, window));
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            // With 1920 × 1040 available at the origin, the 520 × 560 frame starts at (700, 240).
            QRect frame(QPoint(), QSize(width, height));
            frame.moveCenter(screen->availableGeometry().center());
            window->move(frame.topLeft());
        }
        m_window = window;
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}
