#pragma once

#include "Family/Relance.h"
#include "VunKit/VunApp.h"
#include "VunKit/VunRef.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// A button of a short answer: it opens one family app, at a record when it has a reference.
struct FamilyButton {
    QString title;
    VunApp app;
    std::optional<VunRef> ref = std::nullopt;
    std::optional<QUrl> link = std::nullopt; // used only without a reference
    std::optional<Relance> relance = std::nullopt;

    // The reference's link in the button's app, else the link.
    std::optional<QUrl> url() const;

    bool operator==(const FamilyButton& other) const = default;
};

size_t qHash(const FamilyButton& button, size_t seed = 0);

// A short French answer and its buttons, in display order.
struct FamilyAnswer {
    QString text;
    QList<FamilyButton> buttons;

    bool operator==(const FamilyAnswer& other) const = default;
};

// The rows of a JSON:API list reply ({"data": [...]}): each row's "attributes" with the row's
// "id" set in them (the empty text when there is none), or the row itself without attributes.
// Nothing when the body is not JSON or "data" is not an array.
std::optional<QList<QJsonObject>> apiRows(const QByteArray& body);

// A text field trimmed of white space and line breaks (nothing when empty), or a number's digits
// ("42", "3.5"; true is "1"). Nothing for a missing key, null, an array or an object.
std::optional<QString> str(const QJsonObject& object, const QString& key);

// A JSON number (a boolean is 1 or 0), or a text that is wholly a C-locale decimal number;
// 0 for anything else, out-of-range and non-finite values included.
double number(const QJsonValue& value);

// "1 234,50 €": French grouping with a narrow no-break space, decimal comma, two decimals,
// a no-break space before the euro sign; "-1 234,50 €" for a debt.
QString euros(double amount);

// The display name of a family app: "Odrin", "Nyra"…
QString title(VunApp app);
