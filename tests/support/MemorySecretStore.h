#pragma once

#include "Base/SecretStore.h"

#include <QHash>
#include <QPair>

// A secret store in memory. It can be made unreachable or locked, and an item's secret can be
// replaced by any bytes to stand for a damaged item.
class MemorySecretStore final : public SecretStore {
public:
    std::optional<QByteArray> read(const QString& service, const QString& account) override;
    void write(const QString& service, const QString& account, const QByteArray& secret,
        const QString& label, const QMap<QString, QString>& attributes = {}) override;
    void remove(const QString& service, const QString& account) override;
    QList<Entry> entries(const QString& service) override;

    // While unreachable, every call throws SecretStoreFailure.
    void setReachable(bool reachable) { m_reachable = reachable; }
    // While locked, writes and the reads and removals of an item that is there throw
    // SecretStoreFailure (locked); a missing item still reads as nothing and listing, which
    // needs no secret, still works, as with a locked keyring.
    void setLocked(bool locked) { m_locked = locked; }
    // Puts raw bytes under an item without going through write().
    void put(const QString& service, const QString& account, const QByteArray& secret);
    int count() const { return int(m_items.size()); }
    // How many calls reached the store, of any kind.
    int calls() const { return m_calls; }

private:
    struct Item {
        Entry entry;
        QByteArray secret;
    };
    void check(bool needsSecrets = true);
    void checkUnlocked() const;
    Item* find(const QString& service, const QString& account);

    QList<Item> m_items; // in the order of their first write
    bool m_reachable = true;
    bool m_locked = false;
    int m_calls = 0;
};
