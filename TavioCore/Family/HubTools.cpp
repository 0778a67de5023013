#include "Family/HubTools.h"

using namespace Qt::StringLiterals;

const QSet<QString>& finishedStatuses()
{
    static const QSet<QString> statuses { u"4"_s, u"5"_s, u"7"_s, u"completed"_s, u"archived"_s,
        u"cancelled"_s };
    return statuses;
}
