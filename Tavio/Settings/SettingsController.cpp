/*
 * Opens one settings window at a time, with its model and view, and takes them down when the
 * window closes or the application quits. show() builds the three when none are open and otherwise
 * only switches the section. The window's closing signal and the application's aboutToQuit both
 * lead to windowClosing(), which saves pending edits and then schedules the window for deletion
 * ahead of the model its panes use. setContext() has to supply an assistant and the services
 * first, or show() only logs a warning.
 */
#include "Tavio/Settings/SettingsController.h"

#include "Tavio/Settings/Palette.h"
#include "Tavio/Settings/SettingsModel.h"
#include "Tavio/Settings/SettingsView.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace Qt::StringLiterals;

namespace {

QPalette darkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, Palette::panel);
    dark.setColor(QPalette::WindowText, Palette::text);
    dark.setColor(QPalette::Base, QColor(44, 39, 35));
    dark.setColor(QPalette::AlternateBase, QColor(52, 46, 41));
    dark.setColor(QPalette::Text, Palette::text);
    dark.setColor(QPalette::PlaceholderText, Palette::quiet);
    dark.setColor(QPalette::Button, QColor(58, 52, 46));
    dark.setColor(QPalette::ButtonText, Palette::text);
    dark.setColor(QPalette::Highlight, Palette::amber);
    dark.setColor(QPalette::HighlightedText, Palette::panel);
    dark.setColor(QPalette::ToolTipBase, Palette::panel);
    dark.setColor(QPalette::ToolTipText, Palette::text);
    // setColor() without a group writes every group, disabled included, so these three entries
    // have to come after the general ones to hold.
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 112, 104));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 112, 104));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 112, 104));
    return dark;
}

// Hands the heap's free pages back to the system.
void releaseFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace

SettingsWindow::SettingsWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(u"settingsWindow"_s);
    setWindowTitle(u"Réglages"_s);
    setFixedSize(680, 520);
    setPalette(darkPalette());
    setAutoFillBackground(true);
    auto* close = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    close->setContext(Qt::WindowShortcut);
    connect(close, &QShortcut::activated, this, &QWidget::close);
}

bool SettingsWindow::event(QEvent* event)
{
    // This also happens when the user returns from another application, where the state the
    // controller refreshes may have changed. The event is only observed and still goes to the base
    // class.
    if (event->type() == QEvent::WindowActivate)
        Q_EMIT becameActive();
    return QWidget::event(event);
}

void SettingsWindow::closeEvent(QCloseEvent* event)
{
    // The controller answers by hiding the window and queuing its deletion, so this object still
    // exists when the base class handles the event.
    Q_EMIT closing();
    QWidget::closeEvent(event);
}

SettingsController::SettingsController(QObject* parent)
    : QObject(parent)
{
    // At quit the pending saves are written and the window goes, while what its panes observe
    // is still there.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &SettingsController::windowClosing);
}

SettingsController::~SettingsController()
{
    // The event loop may not run again, so nothing is queued here: edits are saved and the window
    // is deleted at once, while m_model, which its panes use, still exists.
    flush();
    if (m_window) {
        m_window->disconnect(this);
        delete m_window;
    }
}

void SettingsController::setContext(SettingsContext context)
{
    m_context = std::move(context);
}

void SettingsController::show(SettingsSection section)
{
    if (!m_context.assistant || !m_context.services) {
        qWarning("Tavio: SettingsController.assistant not set");
        return;
    }
    // m_window is a QPointer and turns null if the window is deleted elsewhere, in which case both
    // are built anew.
    if (m_model && m_window) {
        m_model->setSection(section);
    } else {
        m_model
            = std::make_unique<SettingsModel>(*m_context.assistant, section, m_context.services());
        m_window = new SettingsWindow;
        m_view = new SettingsView(*m_model, m_context, m_window);
        auto* column = new QVBoxLayout(m_window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(m_view);
        m_model->window = m_window;
        connect(m_window, &SettingsWindow::becameActive, this, [this] {
            if (m_model)
                m_model->refreshStatus();
        });
        connect(m_window, &SettingsWindow::closing, this, &SettingsController::windowClosing);
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = m_window->geometry();
            frame.moveCenter(screen->availableGeometry().center());
            m_window->move(frame.topLeft());
        }
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void SettingsController::flush()
{
    if (m_model)
        m_model->flush();
}

void SettingsController::windowClosing()
{
    if (m_model)
        m_model->flush();
    // The panes go with the window, before the model they observe.
    if (m_window) {
        // Cuts the old window's signals off, so that a new window can be opened before this one is
        // really deleted.
        m_window->disconnect(this);
        m_window->hide();
        m_window->deleteLater();
    }
    m_window = nullptr;
    m_view = nullptr;
    if (m_model) {
        m_model->window = nullptr;
        SettingsModel* model = m_model.release();
        // Once the window and the model are gone, the memory they held goes back to the
        // system: the allocator would otherwise keep it for the process.
        connect(model, &QObject::destroyed, this,
            [] { QTimer::singleShot(0, [] { releaseFreedMemory(); }); });
        // Queued after the window's deletion, and Qt handles the two in that order, so the panes
        // are gone before the model.
        model->deleteLater();
    }
}
