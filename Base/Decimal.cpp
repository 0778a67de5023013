#include "Base/Decimal.h"

#include <algorithm>

namespace {

// The magnitude of one or more ASCII digits; nothing past 2^64-1.
std::optional<quint64> magnitude(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    constexpr quint64 maximum = std::numeric_limits<quint64>::max();
    quint64 value = 0;
    for (const QChar c : text) {
        if (!Decimal::isDigit(c))
            return std::nullopt;
        const unsigned digit = c.unicode() - u'0';
        if (value > (maximum - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

} // namespace

namespace Decimal {

bool isDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isDigit);
}

qsizetype leadingDigits(QStringView text)
{
    qsizetype n = 0;
    while (n < text.size() && isDigit(text[n]))
        ++n;
    return n;
}

std::optional<qint64> integer(QStringView text, Sign sign, qint64 minimum, qint64 maximum)
{
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        if (sign == Sign::none || (negative && sign == Sign::plus))
            return std::nullopt;
        text = text.sliced(1);
    }
    const auto size = magnitude(text);
    // 2^63: the largest magnitude, reached by the minimum only.
    constexpr quint64 limit = quint64(std::numeric_limits<qint64>::max()) + 1;
    if (!size || *size > (negative ? limit : limit - 1))
        return std::nullopt;
    const qint64 value = !negative ? qint64(*size)
        : *size == limit           ? std::numeric_limits<qint64>::min()
                                   : -qint64(*size);
    if (value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

std::optional<quint64> unsignedInteger(QStringView text, Sign sign)
{
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        if (text[0] == u'-' || sign == Sign::none)
            return std::nullopt;
        text = text.sliced(1);
    }
    return magnitude(text);
}

std::optional<int> digits(QStringView text, qsizetype pos, qsizetype count)
{
    if (pos < 0 || count < 0 || count > 9 || pos + count > text.size())
        return std::nullopt;
    int value = 0;
    for (const QChar c : text.sliced(pos, count)) {
        if (!isDigit(c))
            return std::nullopt;
        value = value * 10 + int(c.unicode() - u'0');
    }
    return value;
}

} // namespace Decimal
