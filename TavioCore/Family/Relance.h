#pragma once

#include <QHashFunctions>
#include <QString>

#include <optional>

// A follow-up mail for a quote or an invoice, carried by a money button.
struct Relance {
    bool quote = false; // false: an invoice
    QString number;
    QString amount; // already formatted, may be empty
    QString client; // may be empty
    std::optional<QString> to = std::nullopt; // the recipient's address
    std::optional<QString> companyID = std::nullopt;

    bool operator==(const Relance& other) const = default;
};

inline size_t qHash(const Relance& relance, size_t seed = 0)
{
    return qHashMulti(seed, relance.quote, relance.number, relance.amount, relance.client,
        relance.to.value_or(QString()), relance.to.has_value(),
        relance.companyID.value_or(QString()), relance.companyID.has_value());
}
