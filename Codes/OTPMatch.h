#pragma once

#include "Codes/OTPAccount.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>

// Puts the accounts of the site in use first: a site text from the front document or window
// title, and a score of every account against its words. Works on any OTPNamed.
namespace OTPMatch {

// The host of an http(s) document address as written, else the telling words of the window
// title without the browser's name; possibly empty.
QString siteHint(const std::optional<QString>& title, const std::optional<QString>& document);
// The host of the text read as a web address, else the text unchanged.
QString host(const QString& text);

namespace detail {
// The folded tokens of a site text; nothing when it has no words at all.
std::optional<QStringList> tokens(const QString& site);
int score(const QString& issuer, const QString& label, const QStringList& tokens);
// Localized, case-insensitive order of display names.
bool displayNameLess(const QString& a, const QString& b);
} // namespace detail

// Every account in display-name order, keeping the given order between equal names.
template<OTPNamed T> QList<T> alphabetical(QList<T> accounts)
{
    std::stable_sort(accounts.begin(), accounts.end(), [](const T& a, const T& b) {
        return detail::displayNameLess(displayName(a), displayName(b));
    });
    return accounts;
}

// The accounts that match the site, best first; all of them alphabetically for a site
// without words.
template<OTPNamed T> QList<T> rank(const QList<T>& accounts, const QString& site)
{
    const auto tokens = detail::tokens(site);
    if (!tokens)
        return alphabetical(accounts);
    QList<std::pair<int, T>> scored;
    for (const T& account : accounts)
        if (const int total = detail::score(account.issuer, account.label, *tokens); total > 0)
            scored.append({ total, account });
    std::stable_sort(scored.begin(), scored.end(),
        [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<T> result;
    result.reserve(scored.size());
    for (const auto& [total, account] : scored)
        result.append(account);
    return result;
}

template<OTPNamed T> struct Ordered {
    QList<T> matching;
    QList<T> others;
};

// The accounts ranked for the site, then every other one in display-name order.
template<OTPNamed T> Ordered<T> ordered(const QList<T>& accounts, const QString& site)
{
    Ordered<T> split;
    if (!site.isEmpty())
        split.matching = rank(accounts, site);
    QSet<QUuid> taken;
    for (const T& account : split.matching)
        taken.insert(account.id);
    for (const T& account : alphabetical(accounts))
        if (!taken.contains(account.id))
            split.others.append(account);
    return split;
}

} // namespace OTPMatch
