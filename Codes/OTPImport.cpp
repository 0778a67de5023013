/*
 * Reads pasted text as a strict URL and builds accounts from it along one of two paths, told apart
 * by the scheme. A key-URI link describes one account in its host, path and query parameters, with
 * the secret in base32. An export carries a base64 payload of numbered fields, in which one entry
 * makes one account. Both paths split the name with splitName and demand a secret, while other
 * values that are absent or unknown fall back to defaults. No state is kept between calls.
 */
#include "Codes/OTPImport.h"

#include "Base/Decimal.h"
#include "Base/Text.h"
#include "Codes/ProtoReader.h"

#include <QHash>
#include <QStringDecoder>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Strips only U+0020 and U+0009, so other white space stays in the label. The end > start test
// stops the second loop on blank text, which gives an empty string.
QString trimSpacesAndTabs(const QString& text)
{
    qsizetype start = 0, end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(start, end - start);
}

// "Issuer:label"; an explicit issuer wins over the one in the name.
std::pair<QString, QString> splitName(const QString& name, const QString& issuer)
{
    // Only the first colon splits: "Example: a:b" gives the issuer "Example" and the label "a:b".
    // Without a colon the whole name is the label, untrimmed.
    const qsizetype colon = name.indexOf(u':');
    if (colon < 0)
        return { issuer, name };
    return { issuer.isEmpty() ? name.left(colon) : issuer, trimSpacesAndTabs(name.mid(colon + 1)) };
}

std::optional<QUrl> strictUrl(const QString& text)
{
    // StrictMode refuses malformed text instead of repairing it, so a damaged link gives nothing
    // rather than a guessed account.
    const QUrl url(Text::trimmed(text), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

// UTF-8 with U+FFFD for invalid sequences. QString::fromUtf8 would drop a leading U+FEFF as
// a byte-order mark, and so change the name.
QString utf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder(bytes);
}

// Fields may come in any order, and a repeated one replaces the earlier value. A number where
// bytes are expected, or the reverse, changes nothing.
std::optional<OTPAccount> migrationAccount(const QByteArray& bytes)
{
    ProtoReader reader(bytes);
    QByteArray secret;
    QString name, issuer;
    auto algorithm = OTPAccount::Algorithm::sha1;
    qint64 digits = 6;
    auto kind = OTPAccount::Kind::totp;
    quint64 counter = 0;
    while (const auto field = reader.next()) {
        // Both pointers refer into field, which lives for one pass of the loop, so whatever is
        // kept must be copied out.
        const auto* data = std::get_if<QByteArray>(&field->value);
        const auto* number = std::get_if<quint64>(&field->value);
        switch (field->number) {
        case 1:
            if (data)
                secret = *data;
            break;
        case 2:
            if (data)
                name = utf8(*data);
            break;
        case 3:
            if (data)
                issuer = utf8(*data);
            break;
        case 4:
            if (number)
                algorithm = *number == 2 ? OTPAccount::Algorithm::sha256
                    : *number == 3       ? OTPAccount::Algorithm::sha512
                                         : OTPAccount::Algorithm::sha1;
            break;
        case 5:
            if (number)
                digits = *number == 2 ? 8 : 6;
            break;
        case 6:
            if (number)
                kind = *number == 1 ? OTPAccount::Kind::hotp : OTPAccount::Kind::totp;
            break;
        case 7:
            if (number)
                counter = *number;
            break;
        default:
            break;
        }
    }
    if (secret.isEmpty())
        return std::nullopt;
    const auto [theIssuer, label] = splitName(name, issuer);
    // The period is set to 30 seconds because none of the fields read above supplies one.
    return OTPAccount { QUuid::createUuid(), theIssuer, label, secret, kind, algorithm, digits, 30,
        counter };
}

} // namespace

namespace OTPImport {

QList<OTPAccount> accounts(const QString& text)
{
    // The two schemes exclude each other: a key-URI link gives an empty list here, and an export
    // without usable entries is then refused by accountFromURI.
    QList<OTPAccount> found = accountsFromMigration(text);
    if (found.isEmpty())
        if (auto account = accountFromURI(text))
            found.append(*account);
    return found;
}

std::optional<OTPAccount> accountFromURI(const QString& text)
{
    const auto url = strictUrl(text);
    if (!url || url->scheme().toLower() != u"otpauth")
        return std::nullopt;
    const QString host = url->host().toLower();
    if (host != u"totp" && host != u"hotp")
        return std::nullopt;
    const auto kind = host == u"hotp" ? OTPAccount::Kind::hotp : OTPAccount::Kind::totp;

    // Names are lower-cased, so "Secret" and "secret" share one key, and the last of several equal
    // names wins.
    QHash<QString, QString> parameters;
    if (url->hasQuery())
        for (const auto& [name, value] : QUrlQuery(*url).queryItems(QUrl::FullyDecoded))
            parameters.insert(name.toLower(), value);
    if (parameters.isEmpty() || !parameters.contains(u"secret"_s))
        return std::nullopt;
    const auto secret = base32(parameters.value(u"secret"_s));
    if (!secret)
        return std::nullopt;

    // Decoding comes before the split, so a colon written as %3A separates issuer and label too.
    QString name = url->path(QUrl::FullyDecoded);
    if (name.startsWith(u'/'))
        name.remove(0, 1);
    const auto [issuer, label] = splitName(name, parameters.value(u"issuer"_s));
    const auto algorithm
        = fromString<OTPAccount::Algorithm>(parameters.value(u"algorithm"_s, u"sha1"_s).toLower())
              .value_or(OTPAccount::Algorithm::sha1);
    // Ranges are not checked here: digits=12 is stored as 12 and clamped only when a code is
    // generated.
    const qint64 digits = Decimal::integer(parameters.value(u"digits"_s)).value_or(6);
    const qint64 period = Decimal::integer(parameters.value(u"period"_s)).value_or(30);
    const quint64 counter = Decimal::unsignedInteger(parameters.value(u"counter"_s)).value_or(0);
    return OTPAccount { QUuid::createUuid(), issuer, label, *secret, kind, algorithm, digits,
        period, counter };
}

QList<OTPAccount> accountsFromMigration(const QString& text)
{
    const auto url = strictUrl(text);
    if (!url || url->scheme().toLower() != u"otpauth-migration" || !url->hasQuery())
        return {};
    std::optional<QString> data;
    // Unlike the key-URI parameters, the name must match in case, and the first "data" wins.
    for (const auto& [name, value] : QUrlQuery(*url).queryItems(QUrl::FullyDecoded))
        if (name == u"data") {
            data = value;
            break;
        }
    if (!data)
        return {};
    // URL-safe alphabet, lost padding, and plus signs that an earlier decoding made spaces.
    QString repaired = *data;
    repaired.replace(u'-', u'+').replace(u'_', u'/').replace(u' ', u'+');
    // Base64 goes in groups of four characters: a text of 10 gets two "=", one of 12 gets none.
    while (repaired.size() % 4 != 0)
        repaired.append(u'=');
    // This must come before toLatin1, whose result is undefined for characters beyond Latin-1.
    if (!std::all_of(repaired.begin(), repaired.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return {};
    const auto payload = QByteArray::fromBase64Encoding(
        repaired.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!payload)
        return {};

    QList<OTPAccount> found;
    ProtoReader reader(*payload);
    // Only byte fields numbered 1 are entries. An entry without a secret is skipped and the loop
    // goes on.
    while (const auto field = reader.next())
        if (const auto* entry = std::get_if<QByteArray>(&field->value); entry && field->number == 1)
            if (auto account = migrationAccount(*entry))
                found.append(*account);
    return found;
}

// Collects five bits per character and emits a byte once eight are there. "MY" is 12 and 24, so
// the buffer holds 408 in 10 bits; shifting by 2 gives the byte 102, and the 2 bits left over are
// dropped.
std::optional<QByteArray> base32(const QString& text)
{
    QByteArray bytes;
    quint32 buffer = 0;
    int bits = 0;
    bool padded = false;
    // ASCII only, compared unit by unit: upper-casing the whole text would turn "ſ", "ı" and
    // "ß" into letters of the alphabet, and so into a wrong secret.
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        int value;
        if (unit >= u'A' && unit <= u'Z')
            value = unit - u'A';
        else if (unit >= u'a' && unit <= u'z')
            value = unit - u'a';
        else if (unit >= u'2' && unit <= u'7')
            value = unit - u'2' + 26;
        else if (unit == u'=') {
            padded = true;
            continue;
        } else if (unit == u' ' || unit == u'-' || unit == u'\t' || unit == u'\n')
            continue;
        else
            return std::nullopt;
        // Padding ends the text: a secret cut by "=" is not the one that was shown.
        if (padded)
            return std::nullopt;
        // Emitted bits are not cleared: they move up and fall off the unsigned buffer, and the
        // mask below hides them. At most 7 bits are pending before the shift, so at most 12 matter
        // after it.
        buffer = (buffer << 5) | quint32(value);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            bytes.append(char((buffer >> bits) & 0xff));
        }
    }
    // A single character holds 5 bits and makes no byte, so it counts as no secret.
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

} // namespace OTPImport
