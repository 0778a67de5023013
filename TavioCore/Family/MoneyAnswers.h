#pragma once

#include "Family/FamilyAnswer.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QLatin1String>
#include <QList>

#include <optional>

class Defaults;

// The user defaults of the daily money card.
namespace MoneyAlerts {
inline constexpr QLatin1String onKey { "money.on" }; // the card is on
inline constexpr QLatin1String lastKey { "money.last" }; // when the daily check last ran
inline constexpr QLatin1String waitKey { "money.waitDays" }; // follow-up delay in days
inline constexpr int standardWaitDays = 7;

// The stored delay: 7 when unset or 0, else kept within 1…90.
int waitDays(const Defaults& defaults);
} // namespace MoneyAlerts

// The hub's figures object: the JSON:API "data" (its "attributes" when present), else the
// root; nothing when the body is not a JSON object.
std::optional<QJsonObject> figuresData(const QByteArray& body);

// The quotes waiting too long for an answer, with a button per quote that has a reference.
FamilyAnswer quotesAnswer(const QJsonObject& figures);
// The overdue invoices.
FamilyAnswer invoicesAnswer(const QJsonObject& figures);

// One follow-up button per sent quote unanswered for at least waitDays, longest first (stable).
QList<FamilyButton> quotesWithoutAnswer(
    const QByteArray& documents, int waitDays, const QDateTime& now);
// One follow-up button per overdue invoice, latest first (stable); the documents list gives
// the recipient's address and company.
QList<FamilyButton> invoicesPastDue(
    const QJsonObject& figures, const std::optional<QByteArray>& documents);
