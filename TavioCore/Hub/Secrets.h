#pragma once

#include <QString>

#include <optional>

class SecretStore;

// Short text secrets (tokens) in the session's secret store, one item per service and account.
// It keeps nothing itself: every call goes to the store. Callers pass the service "tavio".
class Secrets {
public:
    // The label the items get, as `secret-tool store --label=Tavio` gives them.
    static QString label();

    explicit Secrets(SecretStore& store)
        : m_store(store)
    {
    }

    // The stored text trimmed of white space at both ends; nothing when the item is missing,
    // empty or blank. A store that is locked or cannot be reached throws SecretStoreFailure:
    // that is no missing secret, and a caller never takes it for a sign-out.
    std::optional<QString> read(const QString& account, const QString& service) const;
    // Stores the text as it is (not trimmed), replacing any value already there. Throws the
    // store's failure, which carries the service's own message.
    void write(const QString& secret, const QString& account, const QString& service) const;
    // Removes the item; a missing item is silent. A locked or unreachable store throws
    // SecretStoreFailure, and the item stays.
    void remove(const QString& account, const QString& service) const;

private:
    SecretStore& m_store;
};
