#pragma once

#include "Codes/CodesGate.h"
#include "Codes/OTPAccount.h"
#include "Codes/OTPKeychain.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class Clock;
class Defaults;
class OwnerAuth;
class Pasteboard;
class ScreenGrabber;
class SecretStore;

struct MacCodesDelays {
    // How long the codes stay shown, and the check is remembered, after an unlock.
    std::chrono::milliseconds relock = std::chrono::seconds(120);
    // How long a copied code stays on the clipboard.
    std::chrono::milliseconds clipboard = std::chrono::seconds(30);
};

// The application's login codes: shown only after the owner's check, and hidden again two
// minutes later; a code copied for a limited time; accounts added from a link, the clipboard or
// a QR code on the screens. Lives on the GUI thread.
class MacCodes : public QObject {
    Q_OBJECT
public:
    using Delays = MacCodesDelays;

    // The one-time rewrite of the stored items has run.
    static inline const QString migratedKey = QStringLiteral("codes.migrated.1");
    // Why the owner is asked, completing "Tavio veut …".
    static inline const QString unlockReason = QStringLiteral("afficher tes codes de connexion");

    MacCodes(OwnerAuth& auth, SecretStore& store, Pasteboard& pasteboard, ScreenGrabber& grabber,
        Defaults& defaults, Clock& clock, Delays delays = {}, QObject* parent = nullptr);

    // The full accounts, secrets included, while unlocked; empty while locked.
    const QList<OTPAccount>& accounts() const { return m_accounts; }
    bool unlocked() const { return m_unlocked; }
    // The outcome of the last scan, paste or deletion of the codes section, or why the codes
    // could not be read or copied.
    const std::optional<QString>& message() const { return m_message; }
    void setMessage(const std::optional<QString>& message);

    // The store of the codes, for listings that need no unlock, and deletions.
    OTPKeychain keychain() const { return OTPKeychain(m_store); }
    Clock& clock() const { return m_clock; }
    const Delays& delays() const { return m_delays; }

    // True when the codes may be shown: at once within the two minutes of the last unlock,
    // else after the owner's check.
    QCoro::Task<bool> unlock();
    // Hides the codes, and forgets the check.
    void lock();
    // Puts the account's current code on the clipboard for a while, after an unlock; true when
    // it did. A counter-based code is used up by it.
    QCoro::Task<bool> copy(QUuid id);
    // Deletes the account's item and locks; the French reason when the store refused, and then
    // the account stays.
    std::optional<QString> remove(QUuid id);
    // Saves the accounts of an otpauth link or an authenticator export; a French outcome line.
    QString add(const QString& text);
    // The same with the clipboard's text, which is emptied when it held accounts.
    QString addFromClipboard();
    // Adds the first QR code of the screens that holds accounts; a French outcome line.
    QCoro::Task<QString> scanScreen();
    // The texts of the QR codes in a picture, in the reader's order.
    static QStringList qrPayloads(const QImage& image);

Q_SIGNALS:
    // The accounts, the unlocked state or the message changed.
    void changed();

private:
    // Every account, or nothing with the reason set as the message.
    std::optional<QList<OTPAccount>> readAll();
    void setAccounts(QList<OTPAccount> accounts);
    void setUnlocked(bool unlocked);

    OwnerAuth& m_auth;
    SecretStore& m_store;
    Pasteboard& m_pasteboard;
    ScreenGrabber& m_grabber;
    Defaults& m_defaults;
    Clock& m_clock;
    Delays m_delays;

    QList<OTPAccount> m_accounts;
    bool m_unlocked = false;
    std::optional<QString> m_message;
    QTimer m_relock;
    CodesGate m_gate;
};
