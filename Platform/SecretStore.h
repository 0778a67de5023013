#pragma once

#include "Support/Failure.h"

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
    explicit SecretStoreFailure(QString detail) : m_detail(std::move(detail)) {}
    QString detail() const { return m_detail; }
    QString description() const override
    {
        return QStringLiteral("Le trousseau de la session est inaccessible (%1)").arg(m_detail);
    }

private:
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

    // The secret of the item, or nothing when there is none.
    virtual std::optional<QByteArray> read(const QString& service, const QString& account) = 0;
    // Stores the secret: replaces the item of that service and account, or adds it.
    virtual void write(const QString& service, const QString& account, const QByteArray& secret,
                       const QString& label, const QMap<QString, QString>& attributes = {}) = 0;
    // Deletes the item; a missing item is no failure.
    virtual void remove(const QString& service, const QString& account) = 0;
    // Every item of the service, attributes only.
    virtual QList<Entry> entries(const QString& service) = 0;
};
