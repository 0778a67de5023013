/*
 * Works out which site a window shows and how well an account's names fit it. siteHint prefers the
 * host of a web document and otherwise reduces the window title to its telling words. tokens cuts
 * a site text into folded search words, and score rates an issuer and label against such words.
 * displayNameLess gives the order for display names. The word lists are built on first use and
 * then shared read-only.
 */
#include "Codes/OTPMatch.h"

#include "Base/Fold.h"
#include "Base/Text.h"

#include <QCollator>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// These are compared with folded pieces of dotted words, so entries must be in folded form. Pieces
// under three characters are dropped by length and need no entry.
const QStringList& labelStopList()
{
    static const QStringList list { u"www"_s, u"com"_s, u"net"_s, u"org"_s, u"cloud"_s,
        u"accounts"_s, u"login"_s, u"app"_s };
    return list;
}

// As the browsers end their window titles; the Linux builds name themselves in full.
const QStringList& browserNames()
{
    static const QStringList names { u"Google Chrome"_s, u"Chrome"_s, u"Safari"_s, u"Firefox"_s,
        u"Arc"_s, u"Brave"_s, u"Microsoft Edge"_s, u"Orion"_s, u"Mozilla Firefox"_s,
        u"Chromium"_s };
    return names;
}

const QStringList& titleSeparators()
{
    static const QStringList separators { u" - "_s, u" \u2013 "_s, u" \u2014 "_s };
    return separators;
}

const QSet<QString>& titleStopWords()
{
    static const QSet<QString> words { u"connexion"_s, u"login"_s, u"sign"_s, u"connecter"_s,
        u"authentification"_s, u"verification"_s, u"code"_s, u"compte"_s, u"account"_s,
        u"tableau"_s, u"bord"_s, u"accueil"_s, u"home"_s, u"page"_s, u"cloud"_s, u"app"_s, u"web"_s,
        u"online"_s };
    return words;
}

// The host as the address writes it: QUrl would lower-case it and decode international names.
std::optional<QString> writtenHost(const QString& text, QString* scheme = nullptr)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const qsizetype colon = text.indexOf(u':');
    if (scheme)
        *scheme = text.left(colon);
    const qsizetype start = text.indexOf(u"//"_s, colon) + 2;
    // A missing "//" makes indexOf return -1 and start 1, which this test catches.
    if (start < 2)
        return std::nullopt;
    qsizetype end = start;
    while (end < text.size() && text[end] != u'/' && text[end] != u'?' && text[end] != u'#')
        ++end;
    QString authority = text.mid(start, end - start);
    // Drops user information before the last "@"; without one, lastIndexOf gives -1 and the whole
    // text stays.
    authority = authority.mid(authority.lastIndexOf(u'@') + 1);
    // A bracketed IPv6 address contains colons itself, so it is cut after "]" and not at the last
    // colon: "[::1]:8443" gives "[::1]".
    if (authority.startsWith(u'[')) {
        authority = authority.left(authority.indexOf(u']') + 1);
    } else if (const qsizetype port = authority.lastIndexOf(u':'); port >= 0) {
        authority.truncate(port);
    }
    return QUrl::fromPercentEncoding(authority.toUtf8());
}

} // namespace

namespace OTPMatch {

namespace detail {

std::optional<QStringList> tokens(const QString& site)
{
    const QStringList words = fold(site).split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return std::nullopt;
    QStringList result;
    for (const QString& word : words) {
        if (!word.contains(u'.')) {
            result.append(word);
            continue;
        }
        for (const QString& piece : word.split(u'.', Qt::SkipEmptyParts))
            if (Text::length(piece) >= 3 && !labelStopList().contains(piece))
                result.append(piece);
    }
    return result;
}

// Each token counts once, at its strongest match, and the tokens add up: for the folded issuer
// "example bank", "example" gives 60 and "bank" 40, so 100. Tokens must be folded and not empty,
// since an empty one would match every issuer.
int score(const QString& issuer, const QString& label, const QStringList& tokens)
{
    const QString foldedIssuer = fold(issuer), foldedLabel = fold(label);
    int total = 0;
    for (const QString& token : tokens) {
        if (foldedIssuer == token)
            total += 100;
        else if (foldedIssuer.startsWith(token))
            total += 60;
        else if (foldedIssuer.contains(token))
            total += 40;
        else if (foldedLabel.contains(token))
            total += 20;
    }
    return total;
}

bool displayNameLess(const QString& a, const QString& b)
{
    // The fixed French locale keeps the order independent of the user's settings. Each thread
    // builds its own collator once, so none is shared between threads.
    thread_local const QCollator collator = [] {
        QCollator french(QLocale(QLocale::French, QLocale::France));
        french.setCaseSensitivity(Qt::CaseInsensitive);
        return french;
    }();
    return collator.compare(a, b) < 0;
}

} // namespace detail

QString siteHint(const std::optional<QString>& title, const std::optional<QString>& document)
{
    // A document that is not a web page, such as a local file, falls through to the title.
    if (document) {
        QString scheme;
        const auto documentHost = writtenHost(*document, &scheme);
        if (documentHost && (scheme == u"http" || scheme == u"https"))
            return *documentHost;
    }
    QString text = title.value_or(QString());
    // The separator is part of the match, so a browser name is cut only as a separate ending. The
    // loops go on after a cut, so a second name further down the list can be removed too.
    for (const QString& browser : browserNames())
        for (const QString& separator : titleSeparators())
            if (text.endsWith(separator + browser))
                text.chop(separator.size() + browser.size());
    // "Connexion - Example Bank" becomes "Example Bank": the dash is too short and the first word
    // is a stop word. Folding serves the comparison only; kept words retain their spelling.
    QStringList kept;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts))
        if (Text::length(word) >= 3 && !titleStopWords().contains(fold(word)))
            kept.append(word);
    return kept.join(u' ');
}

QString host(const QString& text)
{
    // Text without a readable host comes back unchanged, so the caller still has something to
    // show.
    return writtenHost(text).value_or(text);
}

} // namespace OTPMatch
