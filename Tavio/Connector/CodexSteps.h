#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class Connector;
class QLabel;
class QPushButton;

// The sheet that walks the person through connecting one client in a coding agent: the
// agent's registration command, then the shell line that fills TAVIO_MCP_TOKEN from the
// keyring in each new terminal, which it can append to the login shell's rc file. Neither text
// holds the token. Opened window-modal by the connector pane.
class CodexSteps : public QDialog {
    Q_OBJECT

public:
    enum class Agent { claudeCode, codex };

    // The shell names the rc file (~/.zshrc for zsh, else ~/.bashrc); by default the login one.
    CodexSteps(Connector& connector, const QString& client, Agent agent, QWidget* parent = nullptr,
        const QString& shell = {});

    const QString& client() const { return m_client; }
    Agent agent() const { return m_agent; }
    // The rc file mentioned the variable when last read.
    bool present() const { return m_present; }
    // What the last append attempt gave.
    const std::optional<QString>& note() const { return m_note; }

    // One command or line: selectable monospaced text that wraps, on a tinted rounded block.
    static QLabel* code(const QString& text, QWidget* parent);

private:
    void confirmAppend();
    void append();
    void refresh();

    Connector& m_connector;
    QString m_client;
    Agent m_agent;
    QString m_rcFile;
    QString m_rcName;
    QString m_line;
    bool m_present = false;
    std::optional<QString> m_note;

    QLabel* m_presentLabel = nullptr;
    QPushButton* m_append = nullptr;
    QLabel* m_noteLabel = nullptr;
};
