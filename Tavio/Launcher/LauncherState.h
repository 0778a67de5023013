#pragma once

#include "Platform/Workspace.h"
#include "Tavio/Launcher/LauncherPresenter.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// What every part of the launcher shares for one opening, on the GUI thread: the mode, the typed
// query and the flash line, the application in front, and the controller's hooks. Each published
// field has its own signal, emitted only on a change.
class LauncherState : public QObject {
    Q_OBJECT
public:
    using Mode = LauncherMode;

    explicit LauncherState(QObject* parent = nullptr);
    ~LauncherState() override;

    const QString& query() const { return m_query; }
    // Runs the query observer: the list is rebuilt at once, the file search after a calm.
    void setQuery(const QString& query);
    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    const std::optional<QString>& flash() const { return m_flash; }
    void setFlash(const std::optional<QString>& flash);

    // True in the three list modes: search, clipboard and bookmarks.
    bool isList() const;

    // The application in front when the panel opened; the controller remembers it.
    std::optional<FrontApplication> previousApp;
    // The front window's site hint, found once per opening by the code rows.
    std::optional<QString> frontSite;
    // Hides the panel; the controller replaces it.
    std::function<void()> close = [] {};
    // Starts a screen-zone capture (then asks when true); the controller replaces it.
    std::function<void(bool)> capture = [](bool) {};
    // Receives a hands-free transcript.
    std::function<void(const QString&)> onVoice;

Q_SIGNALS:
    void queryChanged();
    void modeChanged();
    void flashChanged();

protected:
    // The query observer: follows every assignment of the query, the resets' included.
    virtual void queryAssigned() { }

private:
    QString m_query;
    Mode m_mode = Mode::search;
    std::optional<QString> m_flash;
};
