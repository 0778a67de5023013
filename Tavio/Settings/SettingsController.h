#pragma once

#include "Tavio/Settings/SettingsContext.h"
#include "Tavio/Support/SettingsOpener.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

class SettingsModel;
#include "Tavio/Settings/SettingsView.h"

// The settings window itself: a fixed 680 × 520 dark window titled "Réglages". Ctrl+W closes
// it; the editing keys go to the focused field.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindow(QWidget* parent = nullptr);

Q_SIGNALS:
    void becameActive();
    void closing();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

// Opens the settings window on a section, keeps it while it is open, and drops it and its
// model when it closes, so that the next opening starts fresh. One for the process.
class SettingsController final : public QObject, public SettingsOpener {
    Q_OBJECT
public:
    explicit SettingsController(QObject* parent = nullptr);
    ~SettingsController() override;

    // Given by the shell once the assistant exists; until then show() opens nothing.
    void setContext(SettingsContext context);
    const SettingsContext& context() const { return m_context; }

    void show(SettingsSection section) override;
    // Runs the open model's pending saves (the application is quitting).
    void flush();

    SettingsWindow* window() const { return m_window; }
    SettingsModel* model() const { return m_model.get(); }
    SettingsView* view() const { return m_view; }

private:
    void windowClosing();

    SettingsContext m_context;
    QPointer<SettingsWindow> m_window;
    QPointer<SettingsView> m_view;
    std::unique_ptr<SettingsModel> m_model;
};
