#include "Base/Iso8601.h"

#include "Base/Decimal.h"

namespace {

bool charAt(QStringView text, qsizetype pos, char16_t expected)
{
    return pos < text.size() && text[pos].unicode() == expected;
}

std::optional<QDateTime> parseStrict(QStringView text, bool allowFraction)
{
    // YYYY-MM-DDTHH:MM:SS, fixed positions.
    if (text.size() < 20)
        return std::nullopt;
    const auto year = Decimal::digits(text, 0, 4);
    const auto month = Decimal::digits(text, 5, 2);
    const auto day = Decimal::digits(text, 8, 2);
    const auto hour = Decimal::digits(text, 11, 2);
    const auto minute = Decimal::digits(text, 14, 2);
    const auto second = Decimal::digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second || !charAt(text, 4, u'-')
        || !charAt(text, 7, u'-') || !charAt(text, 10, u'T') || !charAt(text, 13, u':')
        || !charAt(text, 16, u':'))
        return std::nullopt;

    qsizetype pos = 19;
    int millisecond = 0;
    if (charAt(text, pos, u'.')) {
        if (!allowFraction)
            return std::nullopt;
        ++pos;
        const qsizetype start = pos;
        int scale = 100;
        while (pos < text.size() && Decimal::isDigit(text[pos])) {
            // Digits past the millisecond are read and dropped (truncated, not rounded).
            millisecond += int(text[pos].unicode() - u'0') * scale;
            scale /= 10;
            ++pos;
        }
        if (pos == start)
            return std::nullopt;
    }

    int offsetSeconds = 0;
    if (charAt(text, pos, u'Z')) {
        ++pos;
    } else if (charAt(text, pos, u'+') || charAt(text, pos, u'-')) {
        const int sign = charAt(text, pos, u'-') ? -1 : 1;
        const auto offsetHour = Decimal::digits(text, pos + 1, 2);
        const auto offsetMinute = Decimal::digits(text, pos + 4, 2);
        if (!offsetHour || !offsetMinute || !charAt(text, pos + 3, u':') || *offsetHour > 23
            || *offsetMinute > 59)
            return std::nullopt;
        offsetSeconds = sign * (*offsetHour * 3600 + *offsetMinute * 60);
        pos += 6;
    } else {
        return std::nullopt;
    }
    if (pos != text.size())
        return std::nullopt;

    // QDate and QTime refuse year 0, month 13, 30 February, hour 24 and second 60.
    const QDate date(*year, *month, *day);
    const QTime time(*hour, *minute, *second, millisecond);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

} // namespace

namespace Iso8601 {

QString format(const QDateTime& instant)
{
    if (!instant.isValid())
        return {};
    const QDateTime utc = instant.toUTC();
    const QDate d = utc.date();
    const QTime t = utc.time();
    if (d.year() >= 0 && d.year() <= 9999) {
        // Written digit by digit: call logs and stores format one per entry.
        char16_t text[20];
        const auto put = [&text](int at, int value, int width) {
            for (int i = width - 1; i >= 0; --i, value /= 10)
                text[at + i] = char16_t(u'0' + value % 10);
        };
        put(0, d.year(), 4);
        text[4] = u'-';
        put(5, d.month(), 2);
        text[7] = u'-';
        put(8, d.day(), 2);
        text[10] = u'T';
        put(11, t.hour(), 2);
        text[13] = u':';
        put(14, t.minute(), 2);
        text[16] = u':';
        put(17, t.second(), 2);
        text[19] = u'Z';
        return QString(reinterpret_cast<const QChar*>(text), 20);
    }
    return QStringLiteral("%1-%2-%3T%4:%5:%6Z")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'));
}

std::optional<QDateTime> parse(const QString& text)
{
    return parseStrict(text, false);
}

std::optional<QDateTime> parseWithFraction(const QString& text)
{
    return parseStrict(text, true);
}

} // namespace Iso8601
