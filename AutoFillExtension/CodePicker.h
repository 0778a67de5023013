#pragma once

#include "Codes/OTPAccount.h"

#include <QList>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class Clock;
class OwnerAuth;
class PickerRow;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class SecretStore;

// The picker of the AutoFill program: locked until the owner's check, which it asks for as
// soon as it shows; then every stored account with its live code, the site's accounts first.
// Choosing one hands its id over; "Annuler", Escape or closing the window cancels.
class CodePicker : public QWidget {
    Q_OBJECT
public:
    // Why the owner is asked, completing "Tavio veut …".
    static inline const QString unlockReason = QStringLiteral("remplir un code de connexion");

    CodePicker(QString site, OwnerAuth& auth, SecretStore& store, Clock& clock,
        std::function<void(QUuid)> pick, std::function<void()> cancel, QWidget* parent = nullptr);

    const QString& site() const { return m_site; }
    // Absent while locked; after the check, what the store held (possibly nothing).
    const std::optional<QList<OTPAccount>>& accounts() const { return m_accounts; }
    // Asks for the owner's check, and loads the accounts when it passes.
    void unlock();
    // The rows as shown, top to bottom.
    QList<PickerRow*> rows() const { return m_rows; }

    // How often the codes are redrawn.
    static constexpr int tickMs = 1000;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildList();
    void tick();

    QString m_site;
    OwnerAuth& m_auth;
    SecretStore& m_store;
    Clock& m_clock;
    std::function<void(QUuid)> m_pick;
    std::function<void()> m_cancel;
    std::optional<QList<OTPAccount>> m_accounts;
    bool m_asked = false;
    bool m_cancelled = false;

    QStackedWidget* m_body = nullptr;
    QPushButton* m_unlockButton = nullptr;
    QLabel* m_problem = nullptr;
    QScrollArea* m_scroll = nullptr;
    QList<PickerRow*> m_rows;
    QTimer m_tick;
};
