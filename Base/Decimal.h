#pragma once

#include <QChar>
#include <QStringView>

#include <limits>
#include <optional>

// Numbers written in ASCII decimal digits, as files, peers and people write them. Other scripts'
// digits (which QChar::isDigit takes) and surrounding white space never pass.
namespace Decimal {

// The sign a number may start with.
enum class Sign { none, plus, either };

constexpr bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}
// One or more ASCII digits and nothing else.
bool isDigits(QStringView text);
// How many ASCII digits the text starts with.
qsizetype leadingDigits(QStringView text);

// The allowed sign, then one or more ASCII digits (leading zeros allowed), within
// minimum…maximum; nothing for anything else, overflow included.
std::optional<qint64> integer(QStringView text, Sign sign = Sign::either,
    qint64 minimum = std::numeric_limits<qint64>::min(),
    qint64 maximum = std::numeric_limits<qint64>::max());
// The same over 0…2^64-1; a "-" never passes.
std::optional<quint64> unsignedInteger(QStringView text, Sign sign = Sign::plus);
// Exactly count (at most 9) ASCII digits at pos, as a number.
std::optional<int> digits(QStringView text, qsizetype pos, qsizetype count);

} // namespace Decimal
