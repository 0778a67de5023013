/*
 * Builds launcher rows from their four common fields and turns a row's kind into its French
 * heading or back.
 */
#include "Tavio/Launcher/LauncherItem.h"

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

using Kind = LauncherItem::Kind;

// Both conversions search this table, so a kind added to the enum needs its pair here and a larger
// size; without it toString gives an empty string.
const std::array<std::pair<Kind, QStringView>, 11> kinds { {
    { Kind::recent, u"Récents" },
    { Kind::task, u"Tâches du jour" },
    { Kind::action, u"Actions" },
    { Kind::app, u"Apps" },
    { Kind::link, u"Liens" },
    { Kind::script, u"Scripts" },
    { Kind::bookmark, u"Favoris" },
    { Kind::file, u"Fichiers" },
    { Kind::clip, u"Presse-papiers" },
    { Kind::shortcut, u"Raccourcis" },
    { Kind::code, u"Codes" },
} };

} // namespace

LauncherItem LauncherItem::make(
    Kind kind, const QString& title, const QString& subtitle, const QString& symbol)
{
    // The id comes from the member's initializer, so each call gives a fresh one; icon, link, clip
    // and run keep their defaults until the caller sets them.
    LauncherItem item;
    item.kind = kind;
    item.title = title;
    item.subtitle = subtitle;
    item.symbol = symbol;
    return item;
}

QString toString(LauncherItem::Kind kind)
{
    for (const auto& [each, raw] : kinds)
        if (each == kind)
            return raw.toString();
    return {};
}

template<> std::optional<LauncherItem::Kind> fromString<LauncherItem::Kind>(const QString& raw)
{
    // The match is exact, case and accents included: "Récents" gives recent, "recents" gives
    // nullopt.
    for (const auto& [each, text] : kinds)
        if (text == raw)
            return each;
    return std::nullopt;
}
