#include "Hub/MissedCall.h"

#include "Family/FamilyAnswer.h"
#include "Family/OrbelineHome.h"
#include "Hub/HubRecords.h"

#include <QTimeZone>

#include <algorithm>

using namespace Qt::StringLiterals;

std::optional<QList<MissedCall>> MissedCall::parse(
    const QByteArray& data, qint64 days, const QDateTime& now)
{
    const auto rows = apiList(data);
    if (!rows)
        return std::nullopt;
    const QTimeZone paris("Europe/Paris");
    // In seconds as floating point, so that no number of days can overflow.
    const double limit = double(days) * 86400.0;
    QList<MissedCall> calls;
    for (const QJsonObject& row : *rows) {
        const QString status = text(row.value(u"status"_s)).value_or(QString());
        if (status != u"missed"_s && status != u"voicemail"_s)
            continue;
        const auto id = integer(row.value(u"id"_s));
        if (!id)
            continue;
        const auto date = orbelineDate(row.value(u"call_date"_s), paris);
        if (!date)
            continue;
        const double age = double(date->msecsTo(now)) / 1000.0;
        if (!(age < limit))
            continue;
        calls.append(MissedCall { *id, text(row.value(u"phone_number"_s)).value_or(QString()),
            *date, status == u"voicemail"_s, text(row.value(u"description"_s)) });
    }
    std::stable_sort(calls.begin(), calls.end(),
        [](const MissedCall& a, const MissedCall& b) { return a.date > b.date; });
    return calls;
}
