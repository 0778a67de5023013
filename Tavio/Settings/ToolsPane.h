#pragma once

#include "Tavio/Tools/ToolsModel.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class FormSection;
class Pasteboard;
class QLabel;
class QPlainTextEdit;
class QVBoxLayout;
class SessionEnvironment;
class Workspace;

// The "Outils" section: the developer tools with their copyable install or update commands,
// the local-models folder as the last check saw it, and the tools settings file with a button
// that saves and applies it. Shown, it checks again and looks for the tools, both off the GUI
// thread. The editor's text is read once; a file changed on disk since the pane read or saved
// it is never written over.
class ToolsPane : public QWidget {
    Q_OBJECT
public:
    // Where the pane reads; each empty field takes the user's.
    struct Paths {
        // ToolsEnv::url() when empty.
        QString settings;
        // Machine::home() when empty.
        QString home;
        // ruddoPath() when empty.
        QStringList folders;
    };

    ToolsPane(ToolsModel& model, Pasteboard& pasteboard, Workspace& workspace,
        SessionEnvironment& session, Paths paths = {}, QWidget* parent = nullptr);
    ~ToolsPane() override;

    // "rôle · version 1.2 · ~/.local/bin/outil", or "rôle · pas installé (…)".
    static QString help(
        const DevTool& tool, const std::optional<ToolsModel::Located>& found, const QString& home);

    // Puts the command on the clipboard and says so in the status line.
    void copy(const QString& command);
    // Creates the folder, opens it, and checks again.
    void showFolder(const QString& folder);
    // Writes the editor's text only when the file is missing, then opens the file.
    void openFile();
    // Saves the editor's text and applies it to the session off the GUI thread; once applied,
    // says so and checks again.
    void save();
    // Checks the models again and looks for the tools.
    QCoro::Task<> reload();

    const QHash<QString, ToolsModel::Located>& found() const { return m_found; }
    QString text() const;
    void setText(const QString& text);
    // The status line; empty at first.
    const QString& saved() const { return m_saved; }

Q_SIGNALS:
    void reloaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> apply(ToolsEnv env);
    void rebuildTools();
    void rebuildModels();
    void setSaved(const QString& text);
    std::optional<QByteArray> onDisk() const;

    ToolsModel& m_model;
    Pasteboard& m_pasteboard;
    Workspace& m_workspace;
    SessionEnvironment& m_session;
    QString m_settings;
    QString m_home;
    QStringList m_folders;
    QHash<QString, ToolsModel::Located> m_found;
    QString m_saved;
    // The file as the pane last read or wrote it; nothing while it is missing.
    std::optional<QByteArray> m_baseline;
    FormSection* m_tools;
    FormSection* m_models;
    QPlainTextEdit* m_editor;
    QLabel* m_status;
    int m_generation = 0;
    QFuture<void> m_applied;
};
