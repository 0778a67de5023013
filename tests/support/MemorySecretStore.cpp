#include "MemorySecretStore.h"

using namespace Qt::StringLiterals;

void MemorySecretStore::check(bool needsSecrets)
{
    ++m_calls;
    if (!m_reachable)
        throw SecretStoreFailure(u"aucun service de secrets"_s);
    if (needsSecrets)
        checkUnlocked();
}

void MemorySecretStore::checkUnlocked() const
{
    if (m_locked)
        throw SecretStoreFailure(SecretStoreFailure::Reason::locked, u"collection verrouillée"_s);
}

MemorySecretStore::Item* MemorySecretStore::find(const QString& service, const QString& account)
{
    for (Item& item : m_items)
        if (item.entry.service == service && item.entry.account == account)
            return &item;
    return nullptr;
}

std::optional<QByteArray> MemorySecretStore::read(const QString& service, const QString& account)
{
    check(false);
    const Item* item = find(service, account);
    if (!item)
        return std::nullopt;
    checkUnlocked();
    return item->secret;
}

void MemorySecretStore::write(const QString& service, const QString& account,
    const QByteArray& secret, const QString& label, const QMap<QString, QString>& attributes)
{
    check();
    Item fresh { Entry { service, account, label, attributes }, secret };
    for (Item& item : m_items)
        if (item.entry.service == service && item.entry.account == account) {
            item = fresh;
            return;
        }
    m_items.append(fresh);
}

void MemorySecretStore::remove(const QString& service, const QString& account)
{
    check(false);
    if (!find(service, account))
        return;
    checkUnlocked();
    m_items.removeIf([&](const Item& item) {
        return item.entry.service == service && item.entry.account == account;
    });
}

QList<SecretStore::Entry> MemorySecretStore::entries(const QString& service)
{
    check(false);
    QList<Entry> found;
    for (const Item& item : std::as_const(m_items))
        if (item.entry.service == service)
            found.append(item.entry);
    return found;
}

void MemorySecretStore::put(
    const QString& service, const QString& account, const QByteArray& secret)
{
    for (Item& item : m_items)
        if (item.entry.service == service && item.entry.account == account) {
            item.secret = secret;
            return;
        }
    m_items.append(Item { Entry { service, account, service, {} }, secret });
}
