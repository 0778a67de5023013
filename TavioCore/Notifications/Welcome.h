#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

class Defaults;

// The card that explains the assistant during the user's first week.
namespace Welcome {
// Seconds since 1970 (a double) of the first launch; written once.
inline const QString sinceKey = QStringLiteral("welcome.since");
// True once the user has closed the card.
inline const QString dismissedKey = QStringLiteral("welcome.dismissed");
inline constexpr int days = 7;

inline const QString title = QStringLiteral("Que fait Tavio ?");
// The card's four lines, in order.
inline const QStringList lines = {
    QStringLiteral("Il te prévient : les alertes de Orbeline et d’Ruddo arrivent ici, dans "
                   "l’encoche."),
    QStringLiteral("Il note ton temps : « Démarrer » le minuteur, puis envoie tes heures à "
                   "Orbeline."),
    QStringLiteral("Il ouvre tout : Alt+Espace, puis tape une app, un lien ou « demain 9h "
                   "appeler Tilo »."),
    QStringLiteral("Il garde ta journée : clique sur « Ma journée » pour tes tâches, "
                   "rendez-vous et rappels."),
};

// Shown for days × 24 hours after the first launch, by the clock; never once dismissed or
// without a first-launch date. A first launch in the future counts as recent.
bool isVisible(std::optional<QDateTime> since, bool dismissed, const QDateTime& now);

// The stored first-launch date: nothing when absent, 0 or not a usable number.
std::optional<QDateTime> storedSince(const Defaults& defaults);
// The stored dismissal; false when absent.
bool storedDismissed(const Defaults& defaults);
// isVisible() over the stored values.
bool isVisible(const Defaults& defaults, const QDateTime& now);
} // namespace Welcome
