#include "Codes/OTPAccount.h"

#include "Base/Decimal.h"
#include "Base/Json.h"
#include "Base/Text.h"
#include "Base/Uuid.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

using namespace Qt::StringLiterals;

QString displayName(const QString& issuer, const QString& label)
{
    if (issuer.isEmpty())
        return label;
    if (label.isEmpty())
        return issuer;
    return issuer + u" · "_s + label;
}

QString toString(OTPAccount::Kind kind)
{
    return kind == OTPAccount::Kind::hotp ? u"hotp"_s : u"totp"_s;
}

template<> std::optional<OTPAccount::Kind> fromString<OTPAccount::Kind>(const QString& raw)
{
    if (raw == u"totp")
        return OTPAccount::Kind::totp;
    if (raw == u"hotp")
        return OTPAccount::Kind::hotp;
    return std::nullopt;
}

QString toString(OTPAccount::Algorithm algorithm)
{
    switch (algorithm) {
    case OTPAccount::Algorithm::sha256:
        return u"sha256"_s;
    case OTPAccount::Algorithm::sha512:
        return u"sha512"_s;
    case OTPAccount::Algorithm::sha1:
        break;
    }
    return u"sha1"_s;
}

template<>
std::optional<OTPAccount::Algorithm> fromString<OTPAccount::Algorithm>(const QString& raw)
{
    for (auto algorithm : { OTPAccount::Algorithm::sha1, OTPAccount::Algorithm::sha256,
             OTPAccount::Algorithm::sha512 })
        if (toString(algorithm) == raw)
            return algorithm;
    return std::nullopt;
}

namespace {

QCryptographicHash::Algorithm hashOf(OTPAccount::Algorithm algorithm)
{
    switch (algorithm) {
    case OTPAccount::Algorithm::sha256:
        return QCryptographicHash::Sha256;
    case OTPAccount::Algorithm::sha512:
        return QCryptographicHash::Sha512;
    case OTPAccount::Algorithm::sha1:
        break;
    }
    return QCryptographicHash::Sha1;
}

qint64 stepOf(qint64 period)
{
    return period >= 2 ? period : 1;
}

// RFC 6238: whole time steps since 1970, counting a date before 1970 as 1970 itself.
quint64 timeCounter(const QDateTime& at, qint64 period)
{
    const double seconds = std::max(0.0, double(at.toMSecsSinceEpoch()) / 1000.0);
    return quint64(seconds / double(stepOf(period)));
}

// The raw text of the value of one top-level key of a JSON object that QJsonDocument has
// already accepted, for the one number that a double cannot hold exactly. Also counts the
// members, so that a repeated key can be refused.
struct RawMembers {
    QByteArray counter;
    int count = 0;
};

std::optional<RawMembers> rawMembers(const QByteArray& json)
{
    const char* p = json.constData();
    const char* const end = p + json.size();
    auto skipSpace = [&] {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
    };
    auto skipString = [&] { // p on the opening quote
        for (++p; p < end && *p != '"'; ++p)
            if (*p == '\\')
                ++p;
        ++p;
    };
    auto skipValue = [&] { // p on the first character of the value
        if (*p == '"') {
            skipString();
        } else if (*p == '{' || *p == '[') {
            int depth = 0;
            while (p < end) {
                if (*p == '"') {
                    skipString();
                    continue;
                }
                if (*p == '{' || *p == '[')
                    ++depth;
                else if (*p == '}' || *p == ']')
                    --depth;
                ++p;
                if (depth == 0)
                    return;
            }
        } else {
            while (p < end && !std::strchr(",} \t\n\r", *p))
                ++p;
        }
    };

    if (json.startsWith("\xEF\xBB\xBF"))
        p += 3;
    skipSpace();
    if (p >= end || *p != '{')
        return std::nullopt;
    ++p;
    RawMembers members;
    for (;;) {
        skipSpace();
        if (p >= end)
            return std::nullopt;
        if (*p == '}')
            return members;
        if (*p == ',') {
            ++p;
            continue;
        }
        if (*p != '"')
            return std::nullopt;
        const char* keyStart = p;
        skipString();
        const QByteArray rawKey(keyStart, p - keyStart);
        QString key = QString::fromUtf8(rawKey.mid(1, rawKey.size() - 2));
        if (rawKey.contains('\\'))
            key = QJsonDocument::fromJson("[" + rawKey + "]").array().at(0).toString();
        skipSpace();
        if (p >= end || *p != ':')
            return std::nullopt;
        ++p;
        skipSpace();
        if (p >= end)
            return std::nullopt;
        const char* valueStart = p;
        skipValue();
        ++members.count;
        if (key == u"counter")
            members.counter = QByteArray(valueStart, p - valueStart);
    }
}

// A JSON integer literal within 0…2^64-1, read exactly.
std::optional<quint64> exactUnsigned(const QByteArray& literal)
{
    // JSON writes no leading zero.
    if (literal.size() > 1 && literal.front() == '0')
        return std::nullopt;
    return Decimal::unsignedInteger(QString::fromLatin1(literal), Decimal::Sign::none);
}

// Standard base64 with its padding, and nothing else.
std::optional<QByteArray> strictBase64(const QString& text)
{
    if (text.size() % 4 != 0
        || !std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

} // namespace

QString OTP::code(
    const QByteArray& secret, quint64 counter, qint64 digits, OTPAccount::Algorithm algorithm)
{
    std::array<char, 8> message;
    for (int i = 7; i >= 0; --i) {
        message[size_t(i)] = char(counter & 0xff);
        counter >>= 8;
    }
    const QByteArray mac = QMessageAuthenticationCode::hash(
        QByteArray::fromRawData(message.data(), message.size()), secret, hashOf(algorithm));
    const auto* bytes = reinterpret_cast<const unsigned char*>(mac.constData());
    const int offset = bytes[mac.size() - 1] & 0x0f;
    const quint32 value = (quint32(bytes[offset] & 0x7f) << 24) | (quint32(bytes[offset + 1]) << 16)
        | (quint32(bytes[offset + 2]) << 8) | quint32(bytes[offset + 3]);
    const int length = int(std::clamp<qint64>(digits, 6, 8));
    static constexpr quint32 modulus[] = { 1000000, 10000000, 100000000 };
    return QString::number(value % modulus[length - 6]).rightJustified(length, u'0');
}

QString OTP::grouped(const QString& code)
{
    const qsizetype length = Text::length(code);
    if (length < 6)
        return code;
    return Text::prefix(code, length / 2) + u' ' + Text::dropFirst(code, length / 2);
}

QString OTPAccount::code(const QDateTime& at) const
{
    const quint64 step = kind == Kind::hotp ? counter : timeCounter(at, period);
    return OTP::code(secret, step, digits, algorithm);
}

int OTPAccount::secondsLeft(const QDateTime& at) const
{
    if (kind == Kind::hotp)
        return 0;
    const qint64 step = stepOf(period);
    // Before 1970 the code is that of counter 0, so the countdown holds at a full step.
    const qint64 seconds = std::max<qint64>(0, at.toMSecsSinceEpoch() / 1000);
    return int(std::min<qint64>(step - seconds % step, std::numeric_limits<int>::max()));
}

std::optional<OTPAccount::Use> OTPAccount::used(const QDateTime& at) const
{
    Use use { code(at), *this };
    if (kind == Kind::hotp) {
        if (counter == std::numeric_limits<quint64>::max())
            return std::nullopt;
        ++use.next.counter;
    }
    return use;
}

QByteArray OTPAccount::toJson() const
{
    Json object = Json::object();
    object.insert(u"id"_s, Uuid::text(id));
    object.insert(u"issuer"_s, issuer);
    object.insert(u"label"_s, label);
    object.insert(u"secret"_s, QString::fromLatin1(secret.toBase64()));
    object.insert(u"kind"_s, toString(kind));
    object.insert(u"algorithm"_s, toString(algorithm));
    object.insert(u"digits"_s, digits);
    object.insert(u"period"_s, period);
    // A lone surrogate in a label read from a record is written escaped, so it reads back.
    JsonFormat format;
    format.escapeUnpairedSurrogates = true;
    // The writer holds signed integers only: the unsigned counter goes in last, by hand.
    QByteArray json = JsonWriter::write(object, format);
    json.chop(1);
    return json + ",\"counter\":" + QByteArray::number(counter) + '}';
}

std::optional<OTPAccount> OTPAccount::fromJson(const QByteArray& json)
{
    const std::optional<QJsonObject> parsed = JsonRead::object(json);
    if (!parsed)
        return std::nullopt;
    const QJsonObject object = *parsed;
    const auto raw = rawMembers(json);
    if (!raw || raw->count != object.size())
        return std::nullopt;

    const QJsonValue id = object.value(u"id"), issuer = object.value(u"issuer"),
                     label = object.value(u"label"), secret = object.value(u"secret"),
                     kind = object.value(u"kind"), algorithm = object.value(u"algorithm");
    if (!id.isString() || !issuer.isString() || !label.isString() || !secret.isString()
        || !kind.isString() || !algorithm.isString())
        return std::nullopt;
    const auto uuid = Uuid::parse(id.toString());
    const auto bytes = strictBase64(secret.toString());
    const auto theKind = fromString<Kind>(kind.toString());
    const auto theAlgorithm = fromString<Algorithm>(algorithm.toString());
    const auto digits = JsonRead::integer(object.value(u"digits"));
    const auto period = JsonRead::integer(object.value(u"period"));
    const auto counter = exactUnsigned(raw->counter);
    if (!uuid || !bytes || !theKind || !theAlgorithm || !digits || !period || !counter)
        return std::nullopt;
    return OTPAccount { *uuid, issuer.toString(), label.toString(), *bytes, *theKind, *theAlgorithm,
        *digits, *period, *counter };
}
