#pragma once

#include "Codes/OTPKeychain.h"

#include <QList>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <optional>

class CodesRow;
class MacCodes;
class Pill;
class QLabel;
class QPushButton;

// The "CODES" section of the day tab: while locked, how many accounts there are and their
// first names (the store's listing, no secret); once unlocked, every account with its live code
// and a copy button. Its header adds accounts from a QR code on the screens or a pasted link.
// Coming on screen reloads the listing; leaving the screen locks the codes.
class CodesSection : public QWidget {
    Q_OBJECT
public:
    explicit CodesSection(MacCodes& codes, QWidget* parent = nullptr);

    const QList<OTPEntry>& entries() const { return m_entries; }
    // The account whose code was last copied from this section.
    std::optional<QUuid> copied() const { return m_copied; }

    // How often the live codes are redrawn.
    static constexpr int tickMs = 1000;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void reloadEntries();
    void refresh();
    void refreshRows();
    void scan();
    void paste();
    void copy(QUuid id);
    void confirmDeletion(QUuid id, const QString& name);

    MacCodes& m_codes;
    QList<OTPEntry> m_entries;
    std::optional<QUuid> m_copied;
    QTimer m_tick;

    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_locked = nullptr;
    QLabel* m_summary = nullptr;
    Pill* m_unlock = nullptr;
    QWidget* m_rows = nullptr;
    QList<CodesRow*> m_rowWidgets;
};
