#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <concepts>
#include <optional>

// Raw values of enumerations: fromString<E>(raw) gives the case, or nothing. Each header with
// such an enumeration declares this template again and specialises it.
template<typename E> std::optional<E> fromString(const QString& raw);

// Anything that names a login-code account: accounts, and store entries without a secret.
// clang-format off
template<class T>
concept OTPNamed = requires(const T& named) {
    { named.id } -> std::convertible_to<QUuid>;
    { named.issuer } -> std::convertible_to<QString>;
    { named.label } -> std::convertible_to<QString>;
};
// clang-format on

// The non-empty ones of issuer and label, joined by " · ".
QString displayName(const QString& issuer, const QString& label);
template<OTPNamed T> QString displayName(const T& named)
{
    return displayName(named.issuer, named.label);
}

// One two-factor account. Its JSON form is the stored record that the AutoFill program reads
// and writes too, so both must agree on it exactly.
struct OTPAccount {
    enum class Kind { totp, hotp };
    enum class Algorithm { sha1, sha256, sha512 };

    // The result of using an account: its code, and the account to store afterwards.
    struct Use;

    QUuid id;
    QString issuer;
    QString label;
    QByteArray secret; // the raw HMAC key
    Kind kind = Kind::totp;
    Algorithm algorithm = Algorithm::sha1;
    qint64 digits = 6; // as received; generation clamps it to 6…8
    qint64 period = 30; // as received; below 2 counts as 1 second
    quint64 counter = 0; // for HOTP, the counter of the next code

    QString displayName() const { return ::displayName(issuer, label); }

    // The code at that moment.
    QString code(const QDateTime& at) const;
    // Whole seconds until the time-based code changes (1…step); 0 for HOTP.
    int secondsLeft(const QDateTime& at) const;
    // The code and the account with its HOTP counter advanced; nothing when the counter is
    // already at its largest value and cannot be advanced.
    std::optional<Use> used(const QDateTime& at) const;

    // Compact JSON, keys in field order; the counter is written as an exact integer.
    QByteArray toJson() const;
    // Nothing unless every key is there with the right type and value.
    static std::optional<OTPAccount> fromJson(const QByteArray& json);

    bool operator==(const OTPAccount&) const = default;
};

struct OTPAccount::Use {
    QString code;
    OTPAccount next;
};

QString toString(OTPAccount::Kind kind);
template<> std::optional<OTPAccount::Kind> fromString<OTPAccount::Kind>(const QString& raw);
QString toString(OTPAccount::Algorithm algorithm);
template<>
std::optional<OTPAccount::Algorithm> fromString<OTPAccount::Algorithm>(const QString& raw);

// HOTP arithmetic (RFC 4226), with the hash choices of RFC 6238.
namespace OTP {
// The code of a counter: dynamic truncation, digits clamped to 6…8, zero-padded.
QString code(
    const QByteArray& secret, quint64 counter, qint64 digits, OTPAccount::Algorithm algorithm);
// The code as shown: two halves joined by a space (123 456, 123 4567, 1234 5678).
QString grouped(const QString& code);
} // namespace OTP
