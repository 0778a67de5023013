#pragma once

#include "Base/Failure.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// The user's secret store: generic items found by the attributes "service" and "account".
// Every call is synchronous. A store that cannot be reached throws SecretStoreFailure: there
// is never a fallback to a file or to memory.
class SecretStoreFailure : public Failure {
public:
    enum class Reason {
        unavailable, // no secret service answers in the session
        locked, // the collection or item is locked
        denied, // the session refuses this program access to the service
        failed, // any other error of the service
    };

    explicit SecretStoreFailure(QString detail)
        : SecretStoreFailure(Reason::unavailable, std::move(detail))
    {
    }
    SecretStoreFailure(Reason reason, QString detail)
        : m_reason(reason)
        , m_detail(std::move(detail))
    {
    }
    Reason reason() const { return m_reason; }
    QString detail() const { return m_detail; }
    QString description() const override
    {
        switch (m_reason) {
        case Reason::locked:
            // The detail ("collection verrouillée"…) would only repeat it.
            return QStringLiteral("Le trousseau est verrouillé");
        case Reason::denied:
            return QStringLiteral("Le trousseau de la session refuse l’accès (%1)").arg(m_detail);
        case Reason::failed:
            return QStringLiteral("Erreur du trousseau de la session (%1)").arg(m_detail);
        case Reason::unavailable:
            break;
        }
        return QStringLiteral("Le trousseau de la session est inaccessible (%1)").arg(m_detail);
    }

private:
    Reason m_reason;
    QString m_detail;
};

class SecretStore {
public:
    // What a listing gives of one item, without its secret.
    struct Entry {
        QString service;
        QString account;
        QString label;
        // The item's other attributes ("description", "comment"…), by name.
        QMap<QString, QString> attributes;
    };

    virtual ~SecretStore() = default;

    // The secret of the item, or nothing when there is none. An item that is there but locked
    // throws (locked): a locked store is never read as an empty one.
    virtual std::optional<QByteArray> read(const QString& service, const QString& account) = 0;
    // Stores the secret: replaces the item of that service and account, or adds it.
    virtual void write(const QString& service, const QString& account, const QByteArray& secret,
        const QString& label, const QMap<QString, QString>& attributes = {})
        = 0;
    // Deletes the item; a missing item is no failure, a locked one throws and stays.
    virtual void remove(const QString& service, const QString& account) = 0;
    // Every item of the service, attributes only: locked items are listed too.
    virtual QList<Entry> entries(const QString& service) = 0;
};
