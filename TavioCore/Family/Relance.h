#pragma once

#include <QHashFunctions>
#include <QString>
#include <QUrl>

#include <optional>

// A follow-up mail for a quote or an invoice, carried by a money button.
struct Relance {
    bool quote = false; // false: an invoice
    QString number;
    QString amount; // already formatted, may be empty
    QString client; // may be empty
    std::optional<QString> to = std::nullopt; // the recipient's address
    std::optional<QString> companyID = std::nullopt;

    struct Mail {
        QString subject;
        QString body;
        bool operator==(const Mail& other) const = default;
    };

    // The attachment's file name for a quote ("Devis D-2024-07.pdf"); nothing for an invoice.
    std::optional<QString> pdfName() const;
    // The French mail; without an amount its clause is left out rather than sent empty.
    Mail mail() const;
    // The inbox's compose link: "nyra://compose?to=…&subject=…&body=…&from_app=tavio[&attach=…]".
    // The follow-up's own address wins over the fallback; only a local file is attached.
    QUrl composeURL(const std::optional<QString>& fallbackTo = std::nullopt,
        const std::optional<QUrl>& attach = std::nullopt) const;

    bool operator==(const Relance& other) const = default;
};

inline size_t qHash(const Relance& relance, size_t seed = 0)
{
    return qHashMulti(seed, relance.quote, relance.number, relance.amount, relance.client,
        relance.to.value_or(QString()), relance.to.has_value(),
        relance.companyID.value_or(QString()), relance.companyID.has_value());
}
