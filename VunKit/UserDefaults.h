#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

// The settings the kit reads and records. The kit sits below the core library, so the
// application hands in its Defaults through UserDefaultsOf.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;
    // Nothing when absent or stored with another type.
    virtual std::optional<QString> string(const QString& key) const = 0;
    virtual std::optional<QDateTime> date(const QString& key) const = 0;
    // Stores a string or a date.
    virtual void set(const QString& key, const QVariant& value) = 0;
};

// Any store with the same three members (the core library's Defaults).
template<class Store> class UserDefaultsOf final : public UserDefaults {
public:
    explicit UserDefaultsOf(Store& store)
        : m_store(store)
    {
    }
    std::optional<QString> string(const QString& key) const override { return m_store.string(key); }
    std::optional<QDateTime> date(const QString& key) const override { return m_store.date(key); }
    void set(const QString& key, const QVariant& value) override { m_store.set(key, value); }

private:
    Store& m_store;
};
