#pragma once

#include <QString>
#include <QUrl>

// The work hub's pages that connect this computer; the settings and the first-run window open
// the same one.
namespace Onboarding {
// The built-in hub web address.
QUrl hubAddress();
// The pairing page, carrying the one-time state the returning link must echo.
QUrl hubPairingPage(const QString& state);
// Why a pairing wait ends at once: no browser opened that page.
inline const QString browserFailed = QStringLiteral(
    "Le navigateur ne s'est pas ouvert : copie cette adresse dans ton navigateur.");
} // namespace Onboarding
