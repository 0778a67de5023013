#pragma once

#include "Tavio/Tools/ScriptRunner.h"

#include <QWidget>

class Pasteboard;

// The output window of a run: a top-level window holding its ScriptOutputView.
class ScriptOutputWindow : public QWidget {
    Q_OBJECT
public:
    ScriptOutputWindow(ScriptRunner::RunPtr run, ScriptRunner& runner, Pasteboard& pasteboard,
        QWidget* parent = nullptr);

Q_SIGNALS:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
};
