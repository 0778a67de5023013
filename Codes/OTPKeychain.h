#pragma once

#include "Base/Failure.h"
#include "Base/SecretStore.h"
#include "Codes/OTPAccount.h"

#include <QList>
#include <QMap>

// A listed login-code item: its names, without the secret.
struct OTPEntry {
    QUuid id;
    QString issuer;
    QString label;

    QString displayName() const { return ::displayName(issuer, label); }
    // Nothing when the item's account is not a UUID. Items written before the description
    // existed give their label, without its prefix, as the issuer.
    static std::optional<OTPEntry> fromAttributes(const SecretStore::Entry& item);

    bool operator==(const OTPEntry&) const = default;
};

// Why the login-code items could not be read, written or removed.
class OTPKeychainError : public Failure {
public:
    explicit OTPKeychainError(const SecretStoreFailure& cause)
        : m_reason(cause.reason())
        , m_detail(cause.detail())
    {
    }
    SecretStoreFailure::Reason reason() const { return m_reason; }
    QString description() const override;

private:
    SecretStoreFailure::Reason m_reason;
    QString m_detail;
};

// The login codes in the secret store: one item per account, under the codes service, its
// secret the account's JSON record, its label and attributes repeating the names so that a
// listing needs no secret. The AutoFill program reads and writes the same items. A missing or
// damaged item reads as nothing; a store that is locked or does not answer throws
// OTPKeychainError, so that a locked keyring is never shown as codes that are not there.
class OTPKeychain {
public:
    // What is written for one account.
    struct Item {
        QByteArray data;
        QString label;
        QMap<QString, QString> attributes; // "description", "comment"
    };

    explicit OTPKeychain(SecretStore& store)
        : m_store(store)
    {
    }

    // The service of the login-code items, a build setting.
    static QString service();
    static Item attributes(const OTPAccount& account);

    // Sorted by display name; no secret is read, so a locked keyring still lists its items.
    // Throws OTPKeychainError when the store cannot list.
    QList<OTPEntry> entries() const;
    // Nothing when the item is missing or does not decode; throws OTPKeychainError when the
    // store cannot give it (locked, no answer).
    std::optional<OTPAccount> account(const QUuid& id) const;
    // Sorted like entries(); items that do not decode are skipped. Throws OTPKeychainError when
    // the store cannot list or give an item: a locked item hides no code silently.
    QList<OTPAccount> all() const;
    // Creates or replaces the account's item; throws OTPKeychainError.
    void save(const OTPAccount& account) const;
    // Deletes the account's item; a missing item is no failure. A removal the store refuses
    // throws OTPKeychainError, and the account stays.
    void remove(const QUuid& id) const;
    // The code at that moment. A counter-based code is given out only once its advanced counter
    // is saved; nothing when the account is missing or damaged or its counter is at its end.
    // Throws OTPKeychainError when the account cannot be read or its counter not saved.
    std::optional<QString> use(const QUuid& id, const QDateTime& at) const;
    // Rewrites every readable item in the current form, ignoring failures.
    void migrate() const;

private:
    SecretStore& m_store;
};
