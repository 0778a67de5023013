#include "Summaries/HoursText.h"

#include <cmath>

using namespace Qt::StringLiterals;

QString hoursText(double seconds)
{
    // std::round takes halves away from zero.
    const double rounded = std::round(seconds / 60.0);
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (!std::isfinite(rounded) || rounded < -limit || rounded >= limit)
        return u"0 min"_s;
    const qint64 minutes = qint64(rounded);
    if (minutes > 59)
        return QString::asprintf(
            "%lld h %02lld", (long long)(minutes / 60), (long long)(minutes % 60));
    return QString::number(minutes) + u" min"_s;
}
