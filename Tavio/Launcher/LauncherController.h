#pragma once

#include "Tavio/Launcher/LauncherModel.h"
#include "Tavio/Launcher/LauncherPresenter.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>

class CaptureTool;
class LauncherPanel;
class XcbDisplay;

// Owns the launcher's panel and model for the life of the process: shows the panel with a new
// view each time, gives the model the panel's keys while it is shown, hides it when another
// window takes the keyboard, and turns spoken commands into launcher actions, reminders, timer
// changes and screen captures. On the GUI thread.
class LauncherController final : public QObject, public LauncherPresenter {
    Q_OBJECT
public:
    // Makes the view shown in the panel, a new one at each presentation.
    using ViewFactory = std::function<QWidget*(LauncherModel& model, QWidget* parent)>;

    // The services, the display and the capture tool must outlive the controller.
    LauncherController(LauncherServices services, XcbDisplay& display, CaptureTool& captureTool,
        ViewFactory view, QObject* parent = nullptr);
    ~LauncherController() override;

    LauncherModel& model() { return *m_model; }
    LauncherPanel& panel() { return *m_panel; }

    bool isVisible() const override;
    void reset(LauncherMode mode) override;
    void present() override;
    void hide() override;
    void toggleClipboard() override;
    void voice(const QString& transcript) override;

    // The launcher's keys, while the panel is shown.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void remind(const QString& text);
    void startCapture(bool thenAsk);
    QCoro::Task<> capture(bool thenAsk);
    void installMonitor();
    void removeMonitor();

    LauncherServices m_services;
    CaptureTool& m_captureTool;
    ViewFactory m_view;
    std::unique_ptr<LauncherModel> m_model;
    // Goes first, with the view that reads the model.
    std::unique_ptr<LauncherPanel> m_panel;
    // The window whose keys go to the model while the panel is shown.
    QPointer<QObject> m_monitor;
};
