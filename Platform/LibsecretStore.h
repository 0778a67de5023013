#pragma once

#include "Base/SecretStore.h"

// The session's Secret Service (GNOME Keyring, KWallet, KeePassXC…) through libsecret. Items
// carry the attributes "service" and "account" and are matched without a schema name, so
// that `secret-tool store --label=Tavio service tavio account <account>` fills the same item.
// Nothing is ever unlocked or prompted for: a locked collection is reported as such, and there
// is no fallback of any kind when no service answers.
class LibsecretStore final : public SecretStore {
public:
    std::optional<QByteArray> read(const QString& service, const QString& account) override;
    void write(const QString& service, const QString& account, const QByteArray& secret,
        const QString& label, const QMap<QString, QString>& attributes = {}) override;
    void remove(const QString& service, const QString& account) override;
    QList<Entry> entries(const QString& service) override;
};
