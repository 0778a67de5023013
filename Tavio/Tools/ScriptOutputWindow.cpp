#include "Tavio/Tools/ScriptOutputWindow.h"

#include "Tavio/Tools/ScriptOutputView.h"

#include <QCloseEvent>
#include <QVBoxLayout>

ScriptOutputWindow::ScriptOutputWindow(
    ScriptRunner::RunPtr run, ScriptRunner& runner, Pasteboard& pasteboard, QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("scriptOutputWindow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ScriptOutputView(std::move(run), runner, pasteboard, this));
}

void ScriptOutputWindow::closeEvent(QCloseEvent* event)
{
    // Closing neither stops the run nor changes its outcome.
    Q_EMIT closed();
    event->accept();
}
