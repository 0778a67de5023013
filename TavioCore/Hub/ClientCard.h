#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// A person of a client company.
struct ClientContact {
    qint64 id = 0;
    QString name; // first and last name, or "Contact"
    std::optional<QString> position;
    std::optional<QString> email;
    std::optional<QString> phone; // mobile, else work

    bool operator==(const ClientContact&) const = default;
};

// A running project of a client.
struct ClientProject {
    qint64 id = 0;
    QString title;
    QString status; // the hub's status as text, lower case

    bool operator==(const ClientProject&) const = default;
};
size_t qHash(const ClientProject& project, size_t seed = 0);

// A quote or proposal of a client.
struct ClientQuote {
    QString id;
    QString number; // the document number, else the id
    QString status; // French label, else the hub's status
    std::optional<QString> total; // "1 200,00 € HT"

    bool operator==(const ClientQuote&) const = default;
};

// A hub client company with its contacts, running projects and quotes.
struct ClientCard {
    qint64 id = 0;
    QString name;
    std::optional<QString> industry;
    std::optional<QString> website;
    std::optional<QString> email;
    QList<ClientContact> contacts;
    QList<ClientProject> projects;
    QList<ClientQuote> quotes;

    // The phone of the first contact that has one.
    std::optional<QString> phone() const;

    // The card from the hub's replies for one company: the lookup ({"found", "company"}), its
    // people ({"persons": [...]}), its missions ({"missions": [...]}) and the bytes of the
    // documents list. Nothing when the company was not found or lacks an id or a name.
    static std::optional<ClientCard> parse(const QJsonObject& company,
        const std::optional<QJsonObject>& persons, const std::optional<QJsonObject>& missions,
        const std::optional<QByteArray>& documents);

    // The French label of a quote status ("sent" → "Envoyé"); other statuses unchanged.
    static QString quoteStatus(const QString& status);

    bool operator==(const ClientCard&) const = default;
};
