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

    explicit Secrets(SecretStore& store) : m_store(store) {}

    // The stored text trimmed of white space at both ends; nothing when the item is missing,
    // empty or blank, or when the store cannot be reached or is locked.
    std::optional<QString> read(const QString& account, const QString& service) const;
    // Stores the text as it is (not trimmed), replacing any value already there. Throws the
    // store's failure, which carries the service's own message.
    void write(const QString& secret, const QString& account, const QString& service) const;
    // Removes the item; a missing item or an unreachable store is silent.
    void remove(const QString& account, const QString& service) const;

private:
    SecretStore& m_store;
};
