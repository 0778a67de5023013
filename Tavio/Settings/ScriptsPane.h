#pragma once

#include "Tavio/Settings/SettingsContext.h"
#include "Tools/ScriptCommand.h"
#include "Tools/ScriptRun.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QWidget>

class Defaults;
class FormSection;
class QVBoxLayout;

// The "Scripts" section: the folders searched for script commands ("scripts.folders"), the
// commands found there with their ask-before switch ("scripts.confirm", through the runner),
// and the recent runs from the run log. It never runs a script.
class ScriptsPane : public QWidget {
    Q_OBJECT
public:
    // The folder chooser is the context's.
    ScriptsPane(Defaults& defaults, SettingsContext context, QWidget* parent = nullptr);

    // The folders as shown, "~" for the home folder.
    const QStringList& folders() const { return m_folders; }
    const QList<ScriptCommand>& scripts() const { return m_scripts; }
    // Newest first.
    const QList<ScriptRun>& runs() const { return m_runs; }

private:
    // The one writer of the folder list: stores it and scans it again.
    void save(const QStringList& folders);
    void addFolder();
    void showFolders();
    void showScripts();
    void showRuns();
    // Puts a fresh section in place of the old one.
    void replace(FormSection*& slot, FormSection* fresh);

    Defaults& m_defaults;
    SettingsContext m_context;
    QStringList m_folders;
    QList<ScriptCommand> m_scripts;
    // The switches changed while the pane shows, by script path.
    QHash<QString, bool> m_asks;
    QList<ScriptRun> m_runs;
    QVBoxLayout* m_column;
    FormSection* m_foldersSection = nullptr;
    FormSection* m_scriptsSection = nullptr;
    FormSection* m_runsSection = nullptr;
};
