#include "Tavio/Tools/ScriptOutputView.h"

#include "Platform/Pasteboard.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QColor red(0xFF, 0x3B, 0x30);
const QColor green(0x28, 0xA7, 0x45);

void setColour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

ScriptOutputView::ScriptOutputView(
    ScriptRunner::RunPtr run, ScriptRunner& runner, Pasteboard& pasteboard, QWidget* parent)
    : QWidget(parent)
    , m_run(std::move(run))
    , m_runner(runner)
    , m_pasteboard(pasteboard)
{
    setObjectName(u"scriptOutputView"_s);
    setMinimumSize(420, 240);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(10, 10, 10, 10);
    header->setSpacing(8);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(u"progress"_s);
    m_progress->setRange(0, 0); // busy
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(16, 16);
    m_state = new QLabel(this);
    m_state->setObjectName(u"state"_s);
    m_copy = new QPushButton(u"Copier"_s, this);
    m_copy->setObjectName(u"copy"_s);
    m_stop = new QPushButton(u"Arrêter"_s, this);
    m_stop->setObjectName(u"stop"_s);
    header->addWidget(m_progress);
    header->addWidget(m_state);
    header->addStretch(1);
    header->addWidget(m_copy);
    header->addWidget(m_stop);
    layout->addLayout(header);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);

    m_output = new QPlainTextEdit(this);
    m_output->setObjectName(u"output"_s);
    m_output->setReadOnly(true);
    m_output->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_output->setFrameShape(QFrame::NoFrame);
    m_output->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_output->document()->setDocumentMargin(10);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    m_output->setFont(mono);
    layout->addWidget(m_output, 1);

    connect(m_copy, &QPushButton::clicked, this, &ScriptOutputView::onCopy);
    connect(m_stop, &QPushButton::clicked, this, [this] { m_runner.stop(m_run.get()); });
    connect(m_run.get(), &ScriptRunnerRun::changed, this, &ScriptOutputView::refresh);
    refresh();
}

void ScriptOutputView::refresh()
{
    const bool finished = m_run->finished();
    m_progress->setVisible(!finished);
    m_stop->setVisible(!finished);
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    if (!finished) {
        m_state->setText(u"En cours…"_s);
        setColour(m_state, secondary);
    } else if (m_run->stopped()) {
        m_state->setText(u"■ Arrêté"_s);
        setColour(m_state, secondary);
    } else if (m_run->exitCode().value_or(0) != 0) {
        m_state->setText(u"✗ Code de sortie %1"_s.arg(*m_run->exitCode()));
        setColour(m_state, red);
    } else {
        m_state->setText(u"✓ Terminé"_s);
        setColour(m_state, green);
    }

    const QString output = m_run->output().isEmpty() ? u" "_s : m_run->output();
    if (m_output->toPlainText() != output) {
        m_output->setPlainText(output);
        // Keep the newest output in view.
        m_output->verticalScrollBar()->setValue(m_output->verticalScrollBar()->maximum());
    }
}

void ScriptOutputView::onCopy()
{
    m_pasteboard.clear();
    m_pasteboard.setText(m_run->output());
}
