#include "Tavio/Connector/CodexSteps.h"

#include "Base/Failure.h"
#include "Tavio/Connector/Connector.h"
#include "Tavio/Connector/MCPCommands.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QLabel* small(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    label->setPalette(palette);
    return label;
}

QLabel* text(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

CodexSteps::CodexSteps(
    Connector& connector, const QString& client, Agent agent, QWidget* parent, const QString& shell)
    : QDialog(parent)
    , m_connector(connector)
    , m_client(client)
    , m_agent(agent)
    , m_rcFile(shell.isEmpty() ? MCPCommands::rcFile() : MCPCommands::rcFile(shell))
    , m_rcName(shell.isEmpty() ? MCPCommands::rcName() : MCPCommands::rcName(shell))
    , m_line(MCPCommands::codexEnvLine(client).value_or(QString()))
    , m_present(MCPCommands::hasCodexEnv(m_rcFile))
{
    const bool codex = agent == Agent::codex;
    const QString agentName = codex ? u"Codex"_s : u"Claude Code"_s;
    const QString command
        = codex ? MCPCommands::codex(connector.url()) : MCPCommands::claude(connector.url());

    setWindowModality(Qt::WindowModal);
    setWindowTitle(u"Brancher "_s + agentName);
    setFixedWidth(560);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    auto* title = new QLabel(u"Brancher %1 (%2)"_s.arg(agentName, client), this);
    title->setObjectName(u"title"_s);
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    column->addWidget(title);

    column->addWidget(text(u"1. Colle cette commande dans un terminal :"_s, this));
    QLabel* commandBlock = code(command, this);
    commandBlock->setObjectName(u"command"_s);
    column->addWidget(commandBlock);
    auto* copyCommand = new QPushButton(u"Copier la commande"_s, this);
    copyCommand->setObjectName(u"copyCommand"_s);
    connect(
        copyCommand, &QPushButton::clicked, this, [this, command] { m_connector.copy(command); });
    column->addWidget(copyCommand, 0, Qt::AlignLeft);

    column->addWidget(text(u"2. %1 lit le jeton dans la variable TAVIO_MCP_TOKEN. Cette ligne la "
                           u"remplit depuis le trousseau de clés à chaque nouveau terminal, "
                           u"sans jamais écrire le jeton :"_s.arg(agentName),
        this));
    QLabel* lineBlock = code(m_line, this);
    lineBlock->setObjectName(u"line"_s);
    column->addWidget(lineBlock);

    m_presentLabel
        = small(u"%1 parle déjà de TAVIO_MCP_TOKEN : rien à ajouter."_s.arg(m_rcName), this);
    m_presentLabel->setObjectName(u"present"_s);
    column->addWidget(m_presentLabel);

    auto* buttons = new QHBoxLayout;
    auto* copyLine = new QPushButton(u"Copier la ligne"_s, this);
    copyLine->setObjectName(u"copyLine"_s);
    connect(copyLine, &QPushButton::clicked, this, [this] { m_connector.copy(m_line); });
    m_append = new QPushButton(u"Ajouter à %1…"_s.arg(m_rcName), this);
    m_append->setObjectName(u"append"_s);
    connect(m_append, &QPushButton::clicked, this, &CodexSteps::confirmAppend);
    buttons->addWidget(copyLine);
    buttons->addWidget(m_append);
    buttons->addStretch();
    column->addLayout(buttons);

    m_noteLabel = small({}, this);
    m_noteLabel->setObjectName(u"note"_s);
    column->addWidget(m_noteLabel);

    column->addWidget(small(u"Ouvre ensuite un nouveau terminal avant de lancer %1."_s.arg(
                                codex ? u"codex"_s : u"claude"_s),
        this));

    auto* closing = new QHBoxLayout;
    closing->addStretch();
    auto* close = new QPushButton(u"Fermer"_s, this);
    close->setObjectName(u"close"_s);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    closing->addWidget(close);
    column->addLayout(closing);

    refresh();
}

QLabel* CodexSteps::code(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(label->font().pointSizeF() * 0.95);
    label->setFont(font);
    label->setStyleSheet(
        u"QLabel { padding: 8px; border-radius: 6px; background: rgba(128, 128, 128, 31); }"_s);
    return label;
}

void CodexSteps::confirmAppend()
{
    auto* box = new QMessageBox(this);
    box->setObjectName(u"appendConfirmation"_s);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setText(u"Ajouter cette ligne à la fin de %1 ?"_s.arg(m_rcName));
    box->setInformativeText(m_line);
    QPushButton* add = box->addButton(u"Ajouter"_s, QMessageBox::AcceptRole);
    box->addButton(u"Annuler"_s, QMessageBox::RejectRole);
    connect(box, &QMessageBox::finished, this, [this, box, add] {
        if (box->clickedButton() == add)
            append();
    });
    box->open();
}

void CodexSteps::append()
{
    try {
        m_note = MCPCommands::appendCodexEnv(m_line, m_rcFile)
            ? u"Ligne ajoutée à la fin de %1."_s.arg(m_rcName)
            : u"%1 l'avait déjà : rien changé."_s.arg(m_rcName);
    } catch (const Failure& failure) {
        m_note = u"%1 n'a pas pu être modifié (%2). Copie la ligne et ajoute-la toi-même."_s.arg(
            m_rcName, failure.description());
    }
    m_present = MCPCommands::hasCodexEnv(m_rcFile);
    refresh();
}

void CodexSteps::refresh()
{
    m_presentLabel->setVisible(m_present);
    m_append->setEnabled(!m_present);
    m_noteLabel->setText(m_note.value_or(QString()));
    m_noteLabel->setVisible(m_note.has_value());
}
