#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class Assistant;
class Clock;

// The notifications window, one for the application: the notification list above the
// reminders, dark on black, 520 × 560, centred. Deleted when closed, so the next show() builds
// fresh content, and with its controller, before the assistant it shows.
class InboxWindowController : public QObject {
    Q_OBJECT
public:
    explicit InboxWindowController(QObject* parent = nullptr);
    ~InboxWindowController() override;

    static constexpr int width = 520;
    static constexpr int height = 560;

    // Opens the window, or brings the open one to the front, and activates it.
    void show(Assistant& assistant, Clock& clock);
    // The open window; null when none is.
    QWidget* window() const { return m_window; }

private:
    QPointer<QWidget> m_window;
};
