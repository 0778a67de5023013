#pragma once

#include "Codes/OTPAccount.h"

#include <QWidget>

class QAction;
class QLabel;
class QToolButton;

// One account of the unlocked codes section: its name, its live code (or "Copié"), the
// seconds left of a time-based code, a copy button, and deletion in its context menu.
class CodesRow : public QWidget {
    Q_OBJECT
public:
    explicit CodesRow(const OTPAccount& account, QWidget* parent = nullptr);

    const OTPAccount& account() const { return m_account; }
    // Shows the code of that moment, or "Copié" in green.
    void refresh(const QDateTime& at, bool copied);

Q_SIGNALS:
    void copyRequested(QUuid id);
    void deleteRequested(QUuid id, QString name);

private:
    OTPAccount m_account;
    QLabel* m_code = nullptr;
    QLabel* m_seconds = nullptr;
    std::optional<bool> m_copiedShown;
};
