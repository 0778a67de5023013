#pragma once

#include "Family/Relance.h"
#include "VunKit/VunApp.h"
#include "VunKit/VunRef.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// "1 ticket", else the count, a space and the plural wording ("0 tickets", "-2 tickets").
QString plural(qint64 count, const QString& singular, const QString& pluralWording);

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
