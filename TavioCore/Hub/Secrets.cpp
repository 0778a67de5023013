#include "Hub/Secrets.h"

#include "Base/SecretStore.h"
#include "Base/Text.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSecrets, "fr.vun.tavio.secrets")

QString Secrets::label()
{
    return QStringLiteral("Tavio");
}

std::optional<QString> Secrets::read(const QString& account, const QString& service) const
{
    std::optional<QByteArray> data;
    try {
        data = m_store.read(service, account);
    } catch (const SecretStoreFailure& failure) {
        qCInfo(lcSecrets) << "read of" << account << "failed:" << failure.detail();
        throw;
    }
    if (!data)
        return std::nullopt;
    // fromUtf8 puts U+FFFD in place of invalid sequences.
    const QString text = Text::trimmed(QString::fromUtf8(*data));
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

void Secrets::write(const QString& secret, const QString& account, const QString& service) const
{
    m_store.write(service, account, secret.toUtf8(), label());
}

void Secrets::remove(const QString& account, const QString& service) const
{
    try {
        m_store.remove(service, account);
    } catch (const SecretStoreFailure& failure) {
        qCInfo(lcSecrets) << "removal of" << account << "failed:" << failure.detail();
        throw;
    }
}
