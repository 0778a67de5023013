#pragma once

#include "MCP/MCPRules.h"
#include "Tavio/Connector/CodexSteps.h"

#include <QColor>
#include <QDateTime>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class Connector;
class Defaults;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The connector's section of the settings window: the on switch and status line, the clients
// and their tokens, each client's rules per upstream and per tool, the session grants and the
// recent calls. Everything goes through the connector; the view is rebuilt whenever it
// changes, and refreshes the tools (and re-reads the rules) each time it is shown. It scrolls
// with the settings form and follows its width: buttons and rule menus flow onto more lines.
class ConnectorPane : public QWidget {
    Q_OBJECT

public:
    ConnectorPane(Connector& connector, Defaults& defaults, QWidget* parent = nullptr);
    ~ConnectorPane() override;

    // The colour of failed calls and of the rules-file warning.
    static QColor orange() { return QColor(0xFF, 0x95, 0x00); }
    // "Orbeline", "Tavio", "Ruddo", "des apps VUN", else the id.
    static QString title(const QString& upstream);
    // "3 mars 14:07:09": French, local time.
    static QString time(const QDateTime& at);
    // "Dernier appel : <time> · <client> · <decision>" for the tool's newest call.
    std::optional<QString> lastCall(const QString& tool) const;
    // A rule menu: the no-rule entry (standard), then "Autoriser", "Demander", "Refuser".
    QComboBox* decisionMenu(std::optional<MCPDecision> current, const QString& standard,
        std::function<void(std::optional<MCPDecision>)> set, QWidget* parent);

    // The sheet and the removal confirmation while they are shown.
    CodexSteps* steps() const { return m_steps; }
    QMessageBox* removal() const { return m_removal; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    QWidget* clientRows();
    QWidget* rulesGrid();
    QWidget* sessionRows();
    QWidget* journal();
    void updateAdd();
    void openSteps(const QString& client, bool codex);
    void confirmRemoval(const QString& client);
    void setRule(const QString& client, const QString& key, bool upstream,
        std::optional<MCPDecision> decision);

    Connector& m_connector;
    Defaults& m_defaults;

    QCheckBox* m_on = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_warning = nullptr;
    QVBoxLayout* m_clients = nullptr;
    QLineEdit* m_newClient = nullptr;
    QPushButton* m_add = nullptr;
    QVBoxLayout* m_rules = nullptr;
    QVBoxLayout* m_session = nullptr;
    QVBoxLayout* m_journal = nullptr;
    QPointer<CodexSteps> m_steps;
    QPointer<QMessageBox> m_removal;
};
