#pragma once

#include "Tavio/Tools/ScriptRunner.h"

#include <QWidget>

class Pasteboard;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// A run's live output with its state, "Copier" and, while it runs, "Arrêter".
// Children by objectName: "state", "progress", "copy", "stop", "output".
class ScriptOutputView : public QWidget {
    Q_OBJECT
public:
    ScriptOutputView(ScriptRunner::RunPtr run, ScriptRunner& runner, Pasteboard& pasteboard,
        QWidget* parent = nullptr);

private:
    void refresh();
    void onCopy();

    ScriptRunner::RunPtr m_run;
    ScriptRunner& m_runner;
    Pasteboard& m_pasteboard;
    QProgressBar* m_progress;
    QLabel* m_state;
    QPushButton* m_copy;
    QPushButton* m_stop;
    QPlainTextEdit* m_output;
};
